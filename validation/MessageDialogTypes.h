#pragma once

#include <initializer_list>

// The message-dialog vocabulary shared by TUtils::MessageDlg and its callers, with the names and
// values that VCL programs use.

// Chooses the dialog's icon; mtCustom shows none.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The dialog's buttons, declared in the order the dialog creates and shows them.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of dialog buttons, written as TMsgDlgButtons{mbYes, mbNo}.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (const TMsgDlgBtn button : buttons)
            bits_ |= bit(button);
    }

    constexpr bool contains(TMsgDlgBtn button) const { return (bits_ & bit(button)) != 0; }

private:
    static constexpr unsigned bit(TMsgDlgBtn button) { return 1U << static_cast<unsigned>(button); }

    unsigned bits_ = 0;
};

// Modal results: what a dialog returns for the button that closed it.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrHelp = 9;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;
