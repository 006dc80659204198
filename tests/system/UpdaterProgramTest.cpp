#include "common/ApplicationFolders.h"
#include "tests/support/OperatorService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "tests/support/UpdateReadyObserver.h"
#include "tests/support/UpdateServer.h"
#include "validation/store/uDBMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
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
    return QTest::qWaitFor(condition, timeoutMs);
}

// The real updater, copied into an installation folder of its own with an update.sh that
// keeps the update it is given, started from another current folder (with a decoy update.sh),
// against the update server on port 443 and a private session bus.
class UpdaterProgramTest : public testing::Test {
protected:
    void SetUp() override {
        program = installation.filePath(QStringLiteral("updater"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROGRAM), program));
        QFile(program).setPermissions(QFile(program).permissions() | QFile::ExeOwner);
        writeFile(installation.filePath(QStringLiteral("update.sh")),
                  "#!/bin/sh\nfolder=$(dirname \"$0\")\n"
                  "[ $# -eq 1 ] && cp \"$1\" \"$folder/installed\"\n"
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
        ASSERT_TRUE(QDir().mkpath(QFileInfo(versionFile()).path()));
        writeFile(versionFile(), "1.0.8.0\r\n");
    }

    void TearDown() override {
        if (updater.state() != QProcess::NotRunning) {
            updater.kill();
            updater.waitForFinished(30000);
        }
    }

    QString versionFile() const {
        return ApplicationFolders(environment.sharedDocuments()).versionFile();
    }

    void publishPage(const QByteArray& version) {
        Publication page;
        page.body = infoPage({{"mxProduct", "Tampileur"},
                              {"mxVersion", version},
                              {"mxDownload", "http://localhost" + kFilePath},
                              {"mxClientSideName", kClientName.toLatin1()}});
        server.publish(kPagePath, page);
    }

    // The updater ended well after downloading `body` next to itself and running the installer
    // script of its folder, which was given the whole file.
    void expectInstalled(const QByteArray& body) {
        ASSERT_TRUE(waitFor([&] { return ended(); }));
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), 0);
        EXPECT_EQ(readFile(installation.filePath(kClientName)), body);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(installation.filePath("update-ran")); }));
        EXPECT_EQ(readFile(installation.filePath(QStringLiteral("installed"))), body);
    }

    // Version 1.0.9 published, its file held back until the test lets it go; returns the file.
    Publication publishHeldUpdate() {
        publishPage("1.0.9");
        Publication download;
        download.body = QByteArray(300000, 'u');
        download.held = true;
        server.publish(kFilePath, download);
        return download;
    }

    void start() {
        updater.setWorkingDirectory(elsewhere.path());
        updater.setProcessChannelMode(QProcess::ForwardedChannels);
        updater.start(program, {});
        ASSERT_TRUE(updater.waitForStarted(30000));
    }

    bool ended() { return updater.state() == QProcess::NotRunning; }

    bool requested(const QByteArray& path) { return !requestsFor(path).isEmpty(); }
    QList<ReceivedRequest> requestsFor(const QByteArray& path) {
        QList<ReceivedRequest> requests;
        for (const ReceivedRequest& request : server.receivedRequests()) {
            if (request.requestLine.split(' ').value(1) == path)
                requests.append(request);
        }
        return requests;
    }

    TestEnvironment environment;
    UpdateServer server;
    UpdateReadyObserver observer;
    QTemporaryDir installation;
    QTemporaryDir elsewhere;
    QString program;
    QProcess updater;
};

TEST_F(UpdaterProgramTest, AnUpdateIsDownloadedNextToTheProgramThenEndsTheValidatorsAndInstalls) {
    const Publication download = publishHeldUpdate();
    start();

    // While the file's request waits for its answer, the validators are left alone.
    ASSERT_TRUE(waitFor([&] { return requested(kFilePath); }));
    observer.settle();
    EXPECT_EQ(observer.count(), 0);
    server.release(kFilePath);

    ASSERT_NO_FATAL_FAILURE(expectInstalled(download.body));
    observer.settle();
    EXPECT_EQ(observer.count(), 1);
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

// The update as a shop's counter meets it: the real validator runs in the same session, with
// its store and the operator service, and has written its version file itself when the
// updater is started from its installation folder.
class UpdateOfARunningValidatorTest : public UpdaterProgramTest {
protected:
    void SetUp() override {
        UpdaterProgramTest::SetUp();
        ASSERT_TRUE(QFile::remove(versionFile()));
        TestStore::write(environment.storePath());
        environment.writeSettings({{QStringLiteral("ServiceRootURL"), service.rootUrl()},
                                   {QStringLiteral("ServiceCAFile"), service.caFile()},
                                   {QStringLiteral("StorePassword"), TestStore::kPassword},
                                   {QStringLiteral("PublisherName"), QStringLiteral("Astrelin")}});
    }

    void TearDown() override {
        if (validator.state() != QProcess::NotRunning) {
            validator.kill();
            validator.waitForFinished(30000);
        }
        UpdaterProgramTest::TearDown();
    }

    void startValidator() {
        validator.setProcessChannelMode(QProcess::ForwardedChannels);
        validator.start(QStringLiteral(TAMPILEUR), {});
        ASSERT_TRUE(validator.waitForStarted(30000));
    }

    OperatorService service;
    QProcess validator;
};

TEST_F(UpdateOfARunningValidatorTest, TheUpdateIsDownloadedThenTheValidatorEndsAndItIsInstalled) {
    const Publication download = publishHeldUpdate();
    startValidator();
    ASSERT_TRUE(waitFor([&] { return readFile(versionFile()) == "1.0.8.0\r\n"; }));
    ASSERT_TRUE(waitFor([&] { return observer.listens(validator.processId()); }));

    start();
    // The validator goes on counting while the update file is held back.
    ASSERT_TRUE(waitFor([&] { return requested(kFilePath); }));
    observer.settle();
    EXPECT_EQ(observer.count(), 0);
    EXPECT_EQ(validator.state(), QProcess::Running);

    QElapsedTimer sinceRelease;
    sinceRelease.start();
    server.release(kFilePath);
    // The validator ends on the updater's word once the file is there.
    ASSERT_TRUE(waitFor([&] { return validator.state() == QProcess::NotRunning; }));
    RecordProperty("ValidatorEndedAfterMs", QString::number(sinceRelease.elapsed()).toStdString());
    EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(validator.exitCode(), 0);
    EXPECT_EQ(TDBMain(environment.storePath(), TestStore::kPassword).SqlGetQuota(), 12);
    // The installer was given the whole file, in the updater's folder and nowhere else.
    ASSERT_NO_FATAL_FAILURE(expectInstalled(download.body));
    EXPECT_EQ(
        QDir(installation.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
        "installed tampileur-update.tar.gz update-ran update.sh updater");
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(kClientName)));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("decoy-ran"))));

    // The page and the file, each asked for once with the update credential.
    const QByteArray authorization = "Basic " + QByteArray("update:update-secret").toBase64();
    for (const QByteArray& path : {kPagePath, kFilePath}) {
        const QList<ReceivedRequest> requests = requestsFor(path);
        ASSERT_EQ(requests.size(), 1) << path.constData();
        EXPECT_EQ(requests.first().header("Authorization"), authorization) << path.constData();
    }
}

} // namespace
