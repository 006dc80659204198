#include "tests/support/StandInChannel.h"

#include <QProcess>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

// Generous: starting Python on a loaded machine.
constexpr int kStartTimeoutMs = 60000;

} // namespace

struct StandInChannel::State {
    QString script;
    QProcess process;

    [[noreturn]] void fail(const QString& what) const {
        throw std::runtime_error((script + QStringLiteral(": ") + what).toStdString());
    }
};

StandInChannel::StandInChannel(const QString& script, const QStringList& arguments)
    : state_(std::make_unique<State>()) {
    state_->script = script;
    QProcess& process = state_->process;
    // Its log goes to the test's error output, which CTest shows when a test fails.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies (a sanitizer stopping it at a report) takes its stand-in along; else the
    // stand-in keeps the error output open and CTest waits for it until its time-out.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(QStringLiteral(TAMPILEUR_PYTHON3),
                  QStringList{QStringLiteral(TAMPILEUR_STANDIN_DIR "/") + script} + arguments);
    if (!process.waitForStarted(kStartTimeoutMs))
        state_->fail(QStringLiteral("cannot start: ") + process.errorString());
}

StandInChannel::~StandInChannel() {
    state_->process.kill();
    state_->process.waitForFinished();
}

void StandInChannel::writeLine(const QByteArray& line, int timeoutMs) {
    state_->process.write(line + '\n');
    if (!state_->process.waitForBytesWritten(timeoutMs))
        state_->fail(QStringLiteral("command not delivered"));
}

QByteArray StandInChannel::readLine(int timeoutMs) {
    QProcess& process = state_->process;
    while (!process.canReadLine()) {
        if (process.state() != QProcess::Running || !process.waitForReadyRead(timeoutMs))
            state_->fail(QStringLiteral("no answer on its standard output"));
    }
    return process.readLine().trimmed();
}

QString StandInChannel::serverPath(const QString& localPath) {
    return localPath;
}

QString StandInChannel::localPath(const QString& serverPath) {
    return serverPath;
}
