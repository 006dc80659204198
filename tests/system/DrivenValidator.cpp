#include "tests/system/DrivenValidator.h"

#include "tests/support/SessionBus.h"

#include <QElapsedTimer>

DrivenValidator::DrivenValidator(const SessionBus& bus, const QString& program,
                                 const QStringList& arguments, QProcessEnvironment environment,
                                 const QString& platform) {
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(program, arguments);
}

DrivenValidator::~DrivenValidator() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }
}

void DrivenValidator::say(const QByteArray& command) {
    process_.write(command + '\n');
    process_.waitForBytesWritten(kWaitMs);
}

bool DrivenValidator::readReports() {
    if (process_.state() == QProcess::NotRunning)
        return false;
    process_.waitForReadyRead(100);
    while (process_.canReadLine())
        lines_.append(QString::fromUtf8(process_.readLine()).chopped(1));
    return true;
}

bool DrivenValidator::waitForLine(const QString& expected) {
    QElapsedTimer clock;
    clock.start();
    while (!lines_.contains(expected)) {
        if (clock.elapsed() > kWaitMs || !readReports())
            return false;
    }
    return true;
}

std::optional<QString> DrivenValidator::nextLine(const QString& prefix) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (; nextLineCursor_ < lines_.size(); ++nextLineCursor_) {
            if (lines_.at(nextLineCursor_).startsWith(prefix))
                return lines_.at(nextLineCursor_++).mid(prefix.size());
        }
        if (clock.elapsed() > kWaitMs || !readReports())
            return std::nullopt;
    }
}

bool DrivenValidator::waitForEnd() {
    return process_.waitForFinished(kWaitMs);
}
