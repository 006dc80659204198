#pragma once

#include "validation/MessageDialogTypes.h"

#include <QString>
#include <QStringList>

class TransferCancellation;

// Stateless helpers of the validator: the connection test and the message dialog.
class TUtils {
public:
    TUtils() = delete;

    // True when the operating system reports a network connection of any kind; it does not
    // say that any server can be reached. Cannot fail: a failure reads as false. Safe from any
    // thread.
    static bool IsInternetConnected();

    // True when a GET of aURL (without credentials, redirections not followed) answers with a
    // success status and a non-empty body; false for every other answer and every failure.
    // Blocks until the answer or a bounded time-out, or until `cancellation` (when given) is
    // cancelled, which also gives false. extraCaFile is the installation's extra trusted
    // authority (ServiceCAFile), empty for none.
    static bool TestGetUrl(const QString& aURL, const QString& extraCaFile,
                           const TransferCancellation* cancellation = nullptr);

    // Shows a modal message dialog on the calling thread, which must be the main thread, and
    // returns the modal result of the pressed button (mrOk for OK), mrCancel when the dialog is
    // closed without a button. Caption gives the push buttons their captions in the standard
    // button order, from the first; the title is dlgcaption.
    static int MessageDlg(const QString& Msg, TMsgDlgType DlgTypt, TMsgDlgButtons button,
                          const QStringList& Caption, const QString& dlgcaption);
};
