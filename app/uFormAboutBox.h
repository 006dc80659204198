#pragma once

#include <QLabel>
#include <QWidget>

// The about window: the maker's logo on a dark, slightly see-through panel and, in its footer,
// the program's version, the year and the publisher. It has no frame; its close picture, which
// the opener makes visible, is the only control that closes it. Destroyed when closed.
class TFormAboutBox : public QWidget {
    Q_OBJECT

public:
    TFormAboutBox(const QString& publisherName, QWidget* owner);

    QLabel* ImageClose() const { return imageClose_; }
    // "Tampileur pour Windows version <version>", CR LF, "©<year> <publisher>".
    static QString footerText(const QString& version, int year, const QString& publisherName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* Image1; // the maker's logo
    QLabel* imageClose_;
    QLabel* Label1; // the footer: version, year and publisher
};
