#pragma once

#include <QDialog>

class QWidget;

// The window shown while a validation runs: a caption, a line of text and a full bar, no
// button, not modal; each time it is shown it is centred over its owner.
class TProgressDialog : public QDialog {
    Q_OBJECT

public:
    TProgressDialog(const QString& caption, const QString& text, QWidget* owner);

    // Shows the dialog, centred over its owner.
    void Show();

private:
    void centreOverOwner();
};
