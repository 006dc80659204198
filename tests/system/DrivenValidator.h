#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

class SessionBus;

// The validator as installed, with its driver (tampileur-driven, ValidatorDriver.cpp): started
// in the test's private session, on a private session bus and the offscreen platform unless
// told otherwise, talked to through the driver. Waits are generous: the machine may be loaded.
class DrivenValidator {
public:
    static constexpr int kWaitMs = 120000;

    // `environment` is what the program starts with, before the bus and the platform are set;
    // `platform` is Qt's platform plugin ("xcb" for the test's X display), none to leave the
    // choice to the environment.
    DrivenValidator(const SessionBus& bus, const QString& program,
                    const QStringList& arguments = {},
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                    const QString& platform = QStringLiteral("offscreen"));
    ~DrivenValidator();
    DrivenValidator(const DrivenValidator&) = delete;
    DrivenValidator& operator=(const DrivenValidator&) = delete;

    void say(const QByteArray& command);

    // Waits for the driver to report this line; every line it reported is kept.
    bool waitForLine(const QString& expected);
    // The first line reported after those this returned before that starts with `prefix`,
    // without the prefix; none when none came in time or the program ended.
    std::optional<QString> nextLine(const QString& prefix);
    const QStringList& lines() const { return lines_; }

    bool waitForEnd();
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QByteArray errors() { return process_.readAllStandardError(); }
    qint64 pid() const { return process_.processId(); }

private:
    // Takes what the driver reported; false once the program has ended.
    bool readReports();

    QProcess process_;
    QStringList lines_;
    qsizetype nextLineCursor_ = 0;
};
