#pragma once

#include <QDialog>

class QWidget;

// The window shown while a validation runs: a caption, a line of text and a full bar, no
// button, not modal; each time it is shown it is centred over its owner.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    ProgressDialog(const QString& caption, const QString& text, QWidget* owner);

    // Shows the dialog, centred over its owner.
    void showOverOwner();

private:
    void centreOverOwner();
};
