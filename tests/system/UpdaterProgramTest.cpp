#include "ApplicationFolders.h"
#include "TestEnvironment.h"
#include "UpdateReadyObserver.h"
#include "UpdateServer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QByteArray kPagePath = "/softupdate/webupdate.htm";
const QByteArray kFilePath = "/files/tampileur-1.0.9.tar.gz";
const QString kClientName = QStringLiteral("tampileur-update.tar.gz");

void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 120000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The real updater, copied into an installation folder of its own with an update.sh that
// keeps the update it finds there, started from another current folder (with a decoy
// update.sh), against the update server on port 443 and a private session bus.
class UpdaterProgramTest : public testing::Test {
protected:
    void SetUp() override {
        program = installation.filePath(QStringLiteral("updater"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROGRAM), program));
        QFile(program).setPermissions(QFile(program).permissions() | QFile::ExeOwner);
        writeFile(installation.filePath(QStringLiteral("update.sh")),
                  "#!/bin/sh\nfolder=$(dirname \"$0\")\n"
                  "cp \"$folder/" +
                      kClientName.toLatin1() +
                      "\" \"$folder/installed\"\n"
                      "touch \"$folder/update-ran\"\n",
                  true);
        writeFile(elsewhere.filePath(QStringLiteral("update.sh")),
                  "#!/bin/sh\ntouch \"$(dirname \"$0\")/decoy-ran\"\n", true);
        environment.writeSettings(
            {{QStringLiteral("UpdateInfoURL"),
              QStringLiteral("localhost") + QString::fromLatin1(kPagePath)},
             {QStringLiteral("UpdateFallbackInfoURL"), QStringLiteral("localhost/fallback.htm")},
             {QStringLiteral("UpdateUserName"), QStringLiteral("update")},
             {QStringLiteral("UpdatePassword"), QStringLiteral("update-secret")},
             {QStringLiteral("UpdateCAFile"), server.caFile()}});
        const QString versionFile = ApplicationFolders(environment.sharedDocuments()).versionFile();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(versionFile).path()));
        writeFile(versionFile, "1.0.8.0\r\n");
    }

    void TearDown() override {
        if (updater.state() != QProcess::NotRunning) {
            updater.kill();
            updater.waitForFinished(30000);
        }
    }

    void publishPage(const QByteArray& version) {
        Publication page;
        page.body = infoPage({{"mxProduct", "Tampileur"},
                              {"mxVersion", version},
                              {"mxDownload", "http://localhost" + kFilePath},
                              {"mxClientSideName", kClientName.toLatin1()}});
        server.publish(kPagePath, page);
    }

    void start() {
        updater.setWorkingDirectory(elsewhere.path());
        updater.setProcessChannelMode(QProcess::ForwardedChannels);
        updater.start(program, {});
        ASSERT_TRUE(updater.waitForStarted(30000));
    }

    bool ended() { return updater.state() == QProcess::NotRunning; }

    bool requested(const QByteArray& path) {
        for (const ReceivedRequest& request : server.receivedRequests()) {
            if (request.requestLine.split(' ').value(1) == path)
                return true;
        }
        return false;
    }

    TestEnvironment environment;
    UpdateServer server;
    UpdateReadyObserver observer;
    QTemporaryDir installation;
    QTemporaryDir elsewhere;
    QString program;
    QProcess updater;
};

TEST_F(UpdaterProgramTest, AnUpdateEndsTheValidatorsDownloadsNextToTheProgramAndInstalls) {
    publishPage("1.0.9");
    Publication download;
    download.body = QByteArray(300000, 'u');
    download.held = true;
    server.publish(kFilePath, download);
    start();

    // The file's request waits for its answer; the signal was on the bus before it was made.
    ASSERT_TRUE(waitFor([&] { return requested(kFilePath); }));
    observer.settle();
    EXPECT_EQ(observer.count(), 1);
    server.release(kFilePath);

    ASSERT_TRUE(waitFor([&] { return ended(); }));
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_EQ(readFile(installation.filePath(kClientName)), download.body);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(installation.filePath("update-ran")); }));
    EXPECT_EQ(readFile(installation.filePath(QStringLiteral("installed"))), download.body);
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(kClientName)));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("decoy-ran"))));
}

TEST_F(UpdaterProgramTest, WithoutAnUpdateNothingIsSentAndTheWindowCloses) {
    publishPage("1.0.8.0");
    start();

    ASSERT_TRUE(waitFor([&] { return ended(); }));
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_TRUE(requested(kPagePath));
    observer.settle();
    EXPECT_EQ(observer.count(), 0);
    EXPECT_FALSE(QFile::exists(installation.filePath(QStringLiteral("update-ran"))));
}

} // namespace
