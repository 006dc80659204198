// Built into `tampileur-driven`: the validator's own main with a driver that a test or a demo
// talks to through standard input and output. It is registered to start when the application
// object is made, so the program runs exactly as installed; the driver only posts barcodes the
// way a scanner does and reports what the main window shows.
//
// Commands, one a line: "scan <barcode>", "click-refresh", "menu <item's object name>",
// "options", "close-boxes" (from then on every message box is closed with its first button).
// Reports, one a line: "ready" once the main window is shown, "outcome <text>" whenever the
// outcome text changes, "quota <text>" whenever the quota label changes, "completed <text>"
// with the outcome text on screen each time a validation ends (its progress dialog closes, after
// its outcome was shown), "validating" each time one starts (its progress dialog shows),
// "box <text>" for each message box closed, "options ..." on demand.
#include "capture/BarcodeEvents.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

class Driver : public QObject {
public:
    explicit Driver(QObject* parent)
        : QObject(parent)
        , input_(STDIN_FILENO, QSocketNotifier::Read, this) {
        connect(&input_, &QSocketNotifier::activated, this, &Driver::readCommand);
        connect(&watch_, &QTimer::timeout, this, &Driver::report);
        watch_.start(10);
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The dialog is also hidden while the main window is destroyed: the label is then
        // reached through a guarded pointer only, never by a search of the window's children.
        if (event->type() == QEvent::Hide && outcomeLabel_ != nullptr &&
            watched->objectName() == QLatin1String("JvProgressDialogValidate"))
            say(QStringLiteral("completed ") + outcomeLabel_->text());
        if (event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String("JvProgressDialogValidate"))
            say(QStringLiteral("validating"));
        return QObject::eventFilter(watched, event);
    }

private:
    static void say(const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }

    static QWidget* mainWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("FormMain"))
                return widget;
        }
        return nullptr;
    }

    void readCommand() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input_.setEnabled(false);
            return;
        }
        pending_ += QByteArray(buffer, static_cast<int>(count));
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            run(QString::fromUtf8(pending_.left(end)));
            pending_.remove(0, end + 1);
        }
    }

    void run(const QString& command) {
        QWidget* window = mainWindow();
        if (command.startsWith(QLatin1String("scan ")))
            postBarcode(command.mid(5));
        else if (command == QLatin1String("click-refresh") && window != nullptr)
            window->findChild<QToolButton*>(QStringLiteral("btnGetQuotas"))->click();
        else if (command.startsWith(QLatin1String("menu ")) && window != nullptr)
            window->findChild<QAction*>(command.mid(5))->trigger();
        else if (command == QLatin1String("close-boxes"))
            closeBoxes_ = true;
        else if (command == QLatin1String("options"))
            say(QStringLiteral("options platform=%1 reverse=%2 stylesheet=%3")
                    .arg(QGuiApplication::platformName())
                    .arg(QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0)
                    .arg(qApp->styleSheet().isEmpty() ? 0 : 1));
    }

    void report() {
        if (closeBoxes_)
            closeMessageBox();
        QWidget* window = mainWindow();
        if (window == nullptr || !window->isVisible())
            return;
        if (!ready_) {
            ready_ = true;
            say(QStringLiteral("ready"));
        }
        if (outcomeLabel_ == nullptr)
            outcomeLabel_ = window->findChild<QLabel*>(QStringLiteral("LabelInfoMessage"));
        reportChange(window, QStringLiteral("LabelInfoMessage"), QStringLiteral("outcome"),
                     outcome_);
        reportChange(window, QStringLiteral("LabelQuotas"), QStringLiteral("quota"), quota_);
    }

    static void closeMessageBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->buttons().isEmpty())
            return;
        say(QStringLiteral("box ") + box->text());
        box->buttons().first()->click();
    }

    static void reportChange(QWidget* window, const QString& label, const QString& name,
                             QString& last) {
        const QString text = window->findChild<QLabel*>(label)->text();
        if (text != last) {
            last = text;
            say(name + QLatin1Char(' ') + text);
        }
    }

    QPointer<QLabel> outcomeLabel_;
    QSocketNotifier input_;
    QTimer watch_;
    QByteArray pending_;
    bool ready_ = false;
    bool closeBoxes_ = false;
    QString outcome_;
    QString quota_;
};

void startDriver() {
    new Driver(QCoreApplication::instance());
}

const bool registered = [] {
    qAddPreRoutine(startDriver);
    return true;
}();

} // namespace
