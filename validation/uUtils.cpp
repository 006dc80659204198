#include "validation/uUtils.h"

#include "net/UrlProbe.h"
#include "platform/InternetConnection.h"
#include "validation/MessageForm.h"

#include <QCoreApplication>
#include <QThread>

bool TUtils::IsInternetConnected() {
    return hasInternetConnection();
}

bool TUtils::TestGetUrl(const QString& aURL, const QString& extraCaFile,
                        const TransferCancellation* cancellation) {
    try {
        return UrlProbe(extraCaFile).answersWithContent(aURL, cancellation);
    } catch (...) {
        // The probe itself never throws; this keeps an unexpected failure (memory) from
        // escaping the test command either.
        return false;
    }
}

int TUtils::MessageDlg(const QString& Msg, TMsgDlgType DlgTypt, TMsgDlgButtons button,
                       const QStringList& Caption, const QString& dlgcaption) {
    Q_ASSERT(QCoreApplication::instance() != nullptr &&
             QThread::currentThread() == QCoreApplication::instance()->thread());
    MessageForm form(Msg, DlgTypt, button);
    form.setWindowTitle(dlgcaption);
    form.setButtonCaptions(Caption);
    return form.execute();
}
