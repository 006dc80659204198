#pragma once

#include "tests/support/StandInChannel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <utility>

using HeaderField = std::pair<QByteArray, QByteArray>;

// A request exactly as a stand-in server received it.
struct ReceivedRequest {
    QByteArray requestLine;
    QList<HeaderField> headers;
    QByteArray body;

    // The first header of that name, whatever its letter case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// One stand-in server of tools/standin run for a test (see StandInChannel): started with its
// arguments, it announces "ca-file: PATH" (unless it serves plain HTTP) and "port: N" on its
// standard output, then takes one JSON command a line on its standard input and answers each
// with one JSON line. Throws std::runtime_error when it cannot be started or refuses a command.
class StandInProcess {
public:
    // `script` is a file name in tools/standin; `password` reaches it in a password file. A
    // temporary folder holds that file, and the throwaway authority unless `certsDir` names
    // another.
    StandInProcess(const QString& script, QStringList arguments, const QString& password,
                   bool plainHttp, const QString& certsDir = {});
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    quint16 port() const { return port_; }
    // The authority to trust; empty for plain HTTP.
    QString caFile() const { return caFile_; }
    QString certsDir() const { return certsDir_; }

    // Sends a command and returns its answer, which must say "ok".
    QJsonObject command(const QJsonObject& request);
    // Every request received so far, in order (the "requests" command).
    QList<ReceivedRequest> receivedRequests();

private:
    QByteArray readField(const QByteArray& prefix, int timeoutMs);

    QString name_;
    QTemporaryDir folder_;
    QString certsDir_;
    std::unique_ptr<StandInChannel> channel_;
    QString caFile_;
    quint16 port_ = 0;
};
