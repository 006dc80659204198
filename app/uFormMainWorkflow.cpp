// The validation workflow of the main window: starting a validation, its displays and its
// completion step, the reset timer, the quota refresh and the barcode queue's handler.
#include "app/ModalWait.h"
#include "app/TGradient.h"
#include "app/TampileurLook.h"
#include "app/uFormMain.h"
#include "capture/OmniMessageQueue.h"
#include "capture/ftRawInputInterceptor.h"
#include "capture/uTampileurMsg.h"
#include "common/ExceptionLog.h"
#include "validation/ProgressDialog.h"
#include "validation/uUtils.h"
#include "validation/workflow/ValidationDisplay.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrentRun>
#include <memory>

void TFormMain::HandleThreadMessage(TOmniMessageQueue&, const TOmniMessage& msg) {
    if (msg.MsgID != MSG_BARCODE)
        return;
    // A barcode that arrives during a validation is dropped: the operator scans it again.
    if (!FIsValidating) {
        try {
            Validate(msg.MsgData);
        } catch (...) {
            // Validate logs what it catches itself; nothing else is reported.
        }
    }
    if (TftRawInputInterceptor* interceptor = Interceptor())
        interceptor->ClearBarCode();
}

void TFormMain::Validate(const QString& ATicket) {
    FIsValidating = true;
    // The request goes out first; the dialog is put up while it travels.
    const bool started = startValidationTask(ATicket);
    try {
        JvProgressDialogValidate->showOverOwner();
        if (TftRawInputInterceptor* interceptor = Interceptor())
            interceptor->ClearBarCode();
    } catch (const std::exception& error) {
        ExceptionLog::logMessage(error);
    }
    // A validation that could not start ends here, so that the next barcode is taken.
    if (!started)
        completeValidation(nullptr);
}

bool TFormMain::startValidationTask(const QString& ticket) {
    try {
        // Kept alive by the task and by its completion step.
        const auto failure = std::make_shared<std::exception_ptr>();
        auto* watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, failure] {
            watcher->deleteLater();
            completeValidation(*failure);
        });
        watcher->setFuture(QtConcurrent::run(&tasks_, [this, ticket, failure] {
            try {
                const std::optional<ValidationResult> result =
                    runValidation(ticket, services_, &TUtils::IsInternetConnected);
                // Queued before the task ends, so it runs before the completion step.
                if (result) {
                    QMetaObject::invokeMethod(
                        this, [this, display = *result] { showOutcome(display); },
                        Qt::QueuedConnection);
                    // Reported by the completion step, after the outcome.
                    *failure = result->quotaNotStored;
                }
            } catch (...) {
                *failure = std::current_exception();
            }
        }));
        return true;
    } catch (...) {
        return false;
    }
}

void TFormMain::showOutcome(const ValidationResult& result) {
    if (result.display == ValidationDisplay::Validated) {
        // The quota as stored, read back; the answer's when it could not be stored.
        setQuotaText(result.answerQuota != 0 && !result.quotaNotStored
                         ? QString::number(services_.SqlGetQuota())
                         : quotaLabelText(result.answerQuota));
    }
    // An outcome shown while another is still on screen does not push the reset back.
    if (!TimerGradientStop->isActive())
        TimerGradientStop->start();
    applyLook(lookOf(result.display));
}

void TFormMain::completeValidation(std::exception_ptr failure) {
    JvProgressDialogValidate->hide();
    btnGetQuotas->setEnabled(true);
    FIsValidating = false;
    // What went wrong in the task reaches the application's exception handler now.
    if (failure)
        std::rethrow_exception(failure);
}

void TFormMain::TimerGradientStopTimer() {
    applyLook(waitingLook());
    TimerGradientStop->stop();
}

void TFormMain::applyLook(const OutcomeLook& look) {
    QPalette palette = LabelInfoMessage->palette();
    palette.setColor(QPalette::WindowText, TampileurLook::toQColor(look.textColor));
    LabelInfoMessage->setPalette(palette);
    LabelInfoMessage->setText(look.text);
    Gradient1->setColorBegin(look.colorBegin);
    Gradient1->setColorEnd(look.colorEnd);
}

void TFormMain::setQuotaText(const QString& text) {
    LabelQuotas->setText(text);
    LabelQuotas->adjustSize();
}

void TFormMain::btnGetQuotasClick() {
    GetQuotas();
}

void TFormMain::GetQuotas() {
    btnGetQuotas->setEnabled(false);
    try {
        // The task only hands the refresh back to the main thread, where the request runs.
        tasks_.start([this] {
            QMetaObject::invokeMethod(this, &TFormMain::refreshQuota, Qt::QueuedConnection);
        });
    } catch (...) {
        btnGetQuotas->setEnabled(true);
    }
}

void TFormMain::refreshQuota() {
    // The button comes back also when the store or the answer fails.
    const auto enableButton = qScopeGuard([this] { btnGetQuotas->setEnabled(true); });
    // The window waits for the request and takes no input meanwhile, but the program can still
    // be told to end: the request is then abandoned and nothing is stored.
    const std::optional<std::optional<int>> refreshed =
        ModalWait::result<std::optional<int>>(tasks_, [this] { return ::refreshQuota(services_); });
    if (refreshed && refreshed->has_value())
        setQuotaText(quotaLabelText(**refreshed));
}
