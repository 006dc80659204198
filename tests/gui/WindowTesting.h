#pragma once

#include "common/InstallationSettings.h"
#include "tests/support/OperatorService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Helpers of the window tests: waiting on a condition while the event loop runs, and the
// message boxes a window shows.

// Processes events until `done` holds; false when it still does not after `timeoutMs`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets the event loop run for a while.
inline void runEventsFor(int milliseconds) {
    waitUntil([] { return false; }, milliseconds);
}

// A message box as the user saw it.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
};

// Watches for modal message boxes while it lives: each one is recorded and closed with its
// first button.
class MessageBoxes {
public:
    MessageBoxes() {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            SeenBox seen{box->windowTitle(), box->text(), {}};
            for (const QAbstractButton* button : box->buttons())
                seen.buttons.append(button->text());
            seen_.append(seen);
            box->buttons().first()->click();
        });
        poll_.start();
    }
    const QList<SeenBox>& seen() const { return seen_; }

private:
    QTimer poll_;
    QList<SeenBox> seen_;
};

// The account of TestStore's example content, for the stand-in service.
inline OperatorService::Options partnerAccount(int quota = 25) {
    OperatorService::Options options;
    options.user = QStringLiteral("partner");
    options.password = QStringLiteral("service-secret");
    options.quota = quota;
    return options;
}

// A ticket number that passes the format test; `serial` makes it unique.
inline QString ticketNumber(int serial) {
    return QStringLiteral("a1234560+0") +
           QStringLiteral("%1").arg(serial, 7, 10, QLatin1Char('0')) + QStringLiteral("x");
}
