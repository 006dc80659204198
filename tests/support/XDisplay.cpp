/*
 * Runs xdotool, xwininfo and xprop as child processes and reads the text they print. Queries go
 * through output(), whose empty text becomes an empty list, a zero rectangle or no property.
 * Actions go through run(), which records a test failure but lets the test continue. waitFor()
 * repeats queries until the display has caught up.
 */
#include "tests/support/XDisplay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The standard output of `program`, empty when it fails.
QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A failed start, a timeout or a crash gives an empty text; a non-zero exit code alone does
    // not, and what was printed is still returned.
    if (!process.waitForFinished(XDisplay::kWaitMs) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(XDisplay::kWaitMs) &&
                process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(' ').toStdString()
        << " failed: " << process.readAllStandardError().toStdString();
}

} // namespace

bool XDisplay::waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The limit is checked only after a failed poll, so `done` runs at least once, and a slow
        // one can overrun the limit. The sleep runs no Qt events: a condition that depends on them
        // must process them itself.
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

QStringList XDisplay::visibleWindows(qint64 pid, const QString& windowClass) {
    // --all makes xdotool require every criterion together; a window that matched only the pid or
    // only the class would otherwise be listed.
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(pid)};
    if (!windowClass.isEmpty())
        arguments << QStringLiteral("--class") << windowClass;
    return output(QStringLiteral("xdotool"), arguments).split('\n', Qt::SkipEmptyParts);
}

QString XDisplay::visibleWindowSized(qint64 pid, const QSize& size) {
    for (const QString& window : visibleWindows(pid)) {
        // A window that closes after being listed measures 0x0 here and so is passed over.
        if (geometry(window).size() == size)
            return window;
    }
    return {};
}

QString XDisplay::waitForWindowTitled(qint64 pid, const QString& title) {
    QString found;
    waitFor([&] {
        for (const QString& window : visibleWindows(pid)) {
            // A window without the property gives no value, which equals no title, not even an
            // empty one. When several match, the last one listed is kept.
            if (textProperty(window, QStringLiteral("_NET_WM_NAME")) == title)
                found = window;
        }
        return !found.isEmpty();
    });
    return found;
}

QRect XDisplay::geometry(const QString& window) {
    // xwininfo's "Absolute upper-left X:  291", "Width: 444" and the like, one a line.
    const QString text = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto value = [&](const QString& name) {
        for (const QString& line : text.split('\n')) {
            const QString trimmed = line.trimmed();
            // For "Width", the line "Width: 444" leaves " 444" after the colon, hence 444. A
            // missing line gives 0.
            if (trimmed.startsWith(name + QLatin1Char(':')))
                return trimmed.mid(name.size() + 1).trimmed().toInt();
        }
        return 0;
    };
    return {value(QStringLiteral("Absolute upper-left X")),
            value(QStringLiteral("Absolute upper-left Y")), value(QStringLiteral("Width")),
            value(QStringLiteral("Height"))};
}

std::optional<QString> XDisplay::textProperty(const QString& window, const QString& name) {
    // NAME(TYPE) = "text", or "NAME:  not found." for a window without it.
    const QString text =
        output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name}).trimmed();
    // The greedy group runs to the last quote of the line, so quotes inside the text stay in the
    // result.
    static const QRegularExpression value(QStringLiteral("^[^(]+\\([^)]+\\) = \"(.*)\"$"));
    const QRegularExpressionMatch match = value.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

void XDisplay::activateAndType(const QString& window, const QString& keys) {
    // --sync waits until the window is active; without it the keys could reach the window that had
    // the focus before.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    window, QStringLiteral("key"), keys});
}

void XDisplay::clickAt(const QPoint& point) {
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}
