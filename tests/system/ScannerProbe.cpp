// scanner_probe: starts the scanner selection as the validator's main window does, and prints
// every barcode posted, one per line, with the log's lines on the standard error. With a number
// as its argument it ends after that many barcodes. For trying scanners by hand and under
// umockdev-run.

#include "capture/BarcodeEvents.h"
#include "capture/ScannerHost.h"
#include "capture/ScannerSelection.h"
#include "capture/ftRawInputInterceptor.h"
#include "capture/window/ForegroundWindow.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>

namespace {

class StandardErrorLog final : public ILogWriter {
public:
    void Debug(const QString& message, const QString& tag) override {
        std::fprintf(stderr, "DEBUG %s [%s]\n", qPrintable(message), qPrintable(tag));
    }
    void Error(const QString& message, const QString& tag) override {
        std::fprintf(stderr, "ERROR %s [%s]\n", qPrintable(message), qPrintable(tag));
    }
};

class ProbeWindow final : public QLabel, public ScannerHost {
public:
    ProbeWindow() { setText(QStringLiteral("En attente d'un ticket")); }
    bool isIconic() const override { return isMinimized(); }
    void hideTrayIcon() override {}
    bool forceForegroundWindow() override { return ::ForceForegroundWindow(this); }
};

// The application-wide event filter's part in a scan.
class ScanFilter final : public QObject {
public:
    ScanFilter(ProbeWindow& window, int barcodesToEnd)
        : window_(window)
        , barcodesToEnd_(barcodesToEnd) {}

    TftRawInputInterceptor* interceptor = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == WM_BARCODE_READY) {
            const QString& barcode = static_cast<BarcodeReadyEvent*>(event)->barcode();
            std::printf("%s\n", qPrintable(barcode));
            std::fflush(stdout);
            window_.setText(barcode);
            if (interceptor != nullptr)
                interceptor->ClearBarCode();
            if (--barcodesToEnd_ == 0)
                QApplication::quit();
            return true;
        }
        const bool routed = type == WM_INPUT || type == QEvent::KeyPress ||
                            type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        if (routed && interceptor != nullptr && interceptor->AppMsgHandler(event)) {
            if (type == WM_INPUT && !isInFront(&window_)) {
                window_.show();
                window_.forceForegroundWindow();
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ProbeWindow& window_;
    int barcodesToEnd_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int barcodesToEnd = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : -1;
    StandardErrorLog log;
    ProbeWindow window;
    ScanFilter filter(window, barcodesToEnd);
    application.installEventFilter(&filter);

    ScannerSelection selection(&window, window, log);
    try {
        selection.run();
    } catch (const std::exception& error) {
        log.Debug(ExceptionLog::classMessageStack(error), ExceptionLog::kTag);
        selection.releaseComPort();
    }
    filter.interceptor = selection.Interceptor();
    window.show();
    const int result = application.exec();
    selection.releaseComPort();
    return result;
}
