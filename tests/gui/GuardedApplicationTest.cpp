/*
 * Posts an event whose handler throws and checks that the exception ends up in the log and in a
 * message box, while the event loop goes on with later events. Thrower supplies both the failing
 * event and the counted one that proves the loop is alive.
 */
#include "validation/GuardedApplication.h"

#include "common/Log.h"
#include "tests/gui/WindowTesting.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QEvent::Type kFail = static_cast<QEvent::Type>(QEvent::User + 41);
const QEvent::Type kCount = static_cast<QEvent::Type>(QEvent::User + 42);

// Throws from its event handler for one kind of event and counts the others.
class Thrower : public QObject {
public:
    // Goes up for kCount alone; other events take QObject's usual path.
    int handled = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == kFail)
            throw std::runtime_error("Le ticket est introuvable");
        if (event->type() == kCount) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

TEST(GuardedApplication, LogsAndShowsAnExceptionFromAnEventHandlerAndGoesOn) {
    TestEnvironment environment;
    const QString logs = environment.root() + QStringLiteral("/logs");
    Thrower thrower;
    {
        LogSession log(logs, QStringLiteral("guarded"));
        MessageBoxes boxes;
        // Posted events arrive in order, so a count of 1 means the loop got past the exception.
        // The queue owns both events.
        QCoreApplication::postEvent(&thrower, new QEvent(kFail));
        QCoreApplication::postEvent(&thrower, new QEvent(kCount));
        ASSERT_TRUE(waitUntil([&] { return thrower.handled == 1; }));
        ASSERT_EQ(boxes.seen().size(), 1);
        EXPECT_EQ(boxes.seen().first().title, "Tampileur");
        // The box adds a full stop that the exception's text lacks; the log line below keeps the
        // text without it.
        EXPECT_EQ(boxes.seen().first().text, "Le ticket est introuvable.");
        EXPECT_EQ(boxes.seen().first().buttons, QStringList{"OK"});

        QCoreApplication::postEvent(&thrower, new QEvent(kCount));
        ASSERT_TRUE(waitUntil([&] { return thrower.handled == 2; }));
    }
    // Read after the block above has ended the LogSession.
    QFile logFile(logs + QStringLiteral("/guarded.00.tampileur.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = logFile.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    const QByteArray& line = lines.first();
    EXPECT_TRUE(line.contains("[DEBUG   ] std::runtime_error - Le ticket est introuvable - "))
        << line.constData();
    // The stack of the thread that caught it, then the tag.
    const QByteArray message = "Le ticket est introuvable - ";
    const QByteArray stack = line.mid(line.indexOf(message) + message.size());
    EXPECT_TRUE(stack.trimmed().endsWith("[tampileur]")) << line.constData();
    // The tag alone would satisfy the check before, so the line must be longer than the tag: some
    // stack text has to precede it.
    EXPECT_GT(stack.trimmed().size(), QByteArray(" [tampileur]").size()) << line.constData();
}

} // namespace
