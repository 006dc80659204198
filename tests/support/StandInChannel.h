#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The line channel to one stand-in server of tools/standin: the server started with its
// arguments, its standard output read a line at a time, lines written to its standard input.
// On Linux the server is this test's child process. A test built for Windows runs under Wine,
// which cannot hand a Windows program the pipes of a Linux program: there the server is started
// on the Linux side by tests/support/standin-host, which relays the lines over loopback. Either
// way the server ends with the channel, or with the test. Throws std::runtime_error when the
// server cannot be started or stops answering.
class StandInChannel {
public:
    // `arguments` follow the script's path; paths among them are this program's, as
    // serverPath() gives them to the server.
    StandInChannel(const QString& script, const QStringList& arguments);
    ~StandInChannel();
    StandInChannel(const StandInChannel&) = delete;
    StandInChannel& operator=(const StandInChannel&) = delete;

    void writeLine(const QByteArray& line, int timeoutMs);
    // The next line, without its line end.
    QByteArray readLine(int timeoutMs);

    // A path of this program as the server names the same file, and back.
    static QString serverPath(const QString& localPath);
    static QString localPath(const QString& serverPath);

private:
    struct State;
    std::unique_ptr<State> state_;
};
