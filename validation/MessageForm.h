#pragma once

#include "validation/MessageDialogTypes.h"

#include <QMessageBox>
#include <QStringList>
#include <array>

class QPushButton;

// A message dialog that behaves as the standard VCL one: its buttons in the standard order
// (mirrored in right-to-left layouts); OK, else Yes, else Retry as the default button; Escape
// pressing Cancel, else No, else OK, and nothing when none of them is there; a Help button that
// leaves the dialog open; closing the window without a button giving mrCancel. The text is shown
// as plain text, never interpreted as markup.
class MessageForm : public QMessageBox {
public:
    MessageForm(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);

    // Gives the push buttons these captions in creation order; buttons beyond the last caption
    // keep their standard ones, captions beyond the last button are ignored.
    void setButtonCaptions(const QStringList& captions);

    // Shows the dialog modally and returns the modal result of the button that closed it.
    int execute();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kButtonKinds = mbClose + 1;

    void addStandardButton(TMsgDlgBtn kind);
    QPushButton* firstPresent(std::initializer_list<TMsgDlgBtn> kinds) const;

    // Indexed by button kind; null for the kinds the dialog does not have.
    std::array<QPushButton*, kButtonKinds> buttons_{};
};
