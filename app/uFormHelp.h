#pragma once

#include <QUrl>
#include <QWidget>

class QMenu;
class QPushButton;
class QTextBrowser;

// The help window: the help page shipped in the program's folder, and a "Fermer" button that
// the Escape key presses. Destroyed when closed.
class TFormHelp : public QWidget {
    Q_OBJECT

public:
    explicit TFormHelp(QWidget* owner);

    // The address of the help page under a program folder: <folder>/assets/htdocs/help.htm.
    static QUrl helpPageUrl(const QString& programFolder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextBrowser* WebBrowser1; // the help page
    QMenu* PopupMenu1;         // the page's context menu, one item that does nothing
    QPushButton* JvFooterBtn3; // the "Fermer" button in the footer
};
