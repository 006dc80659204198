#include "tests/support/EnvironmentScope.h"
#include "tests/support/LocalProxy.h"
#include "tests/support/MinisignKeys.h"
#include "tests/support/SilentListener.h"
#include "tests/support/UpdateServer.h"
#include "updater/engine/uWebUpdate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

using Fields = QList<std::pair<QByteArray, QByteArray>>;

const QByteArray kPagePath = "/softupdate/webupdate.htm";
const QByteArray kFilePath = "/files/tampileur-1.0.9.tar.gz";
const QString kClientName = QStringLiteral("tampileur-update.tar.gz");
const QByteArray kAuthorization = "Basic dXBkYXRlOnVwZGF0ZS1zZWNyZXQ="; // update:update-secret

Fields updatePage(const QByteArray& version = "1.0.9") {
    return {{"mxProduct", "Tampileur"},
            {"mxVersion", version},
            {"mxDownload", "http://localhost" + kFilePath},
            {"mxClientSideName", kClientName.toLatin1()}};
}

QByteArray fileBody(int size) {
    QByteArray body;
    for (int index = 0; index < size; ++index)
        body.append(static_cast<char>((index * 7 + 3) % 256));
    return body;
}

// One engine against one update server on port 443, every event recorded in order (the reads
// apart, which are recorded with their figures).
class WebUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.isValid());
        engine.ProductInfo.setURL(QStringLiteral("localhost") + QString::fromLatin1(kPagePath));
        engine.ProductInfo.Version = QStringLiteral("1.0.8.0");
        engine.HTTPPort = 443;
        engine.TargetFolder = target.path();
        engine.updateCredential = {QStringLiteral("update"), QStringLiteral("update-secret")};
        engine.credentialAddresses = {engine.ProductInfo.URL()};
        engine.updateCaFile = server.caFile();
        const auto record = [this](const char* name) {
            return [this, name] {
                events << name;
            };
        };
        engine.OnBeforeGetInfo = record("BeforeGetInfo");
        engine.OnAfterGetInfo = record("AfterGetInfo");
        engine.OnDownloadError = record("DownloadError");
        engine.OnNoUpdateFound = record("NoUpdateFound");
        engine.OnDownload = [this](int Total, int Downloaded) {
            reads.append({Total, Downloaded});
        };
        engine.OnUpdateAvailable = [this](const QString& ActualVersion, const QString& NewVersion,
                                          bool&) {
            events << "UpdateAvailable";
            EXPECT_EQ(ActualVersion, engine.ProductInfo.Version);
            EXPECT_EQ(NewVersion, engine.ProductVersion());
        };
        engine.OnBeforeShowInfo = [this](bool& ShowInfo, bool&) {
            events << "BeforeShowInfo";
            ShowInfo = false;
        };
        engine.OnClientFileExists = [this](QString&, bool& Overwrite) {
            events << "ClientFileExists";
            Overwrite = overwrites;
        };
        engine.OnBeforeDownload = [this](const QString& FileName) {
            events << "BeforeDownload";
            EXPECT_EQ(FileName, clientFile());
        };
        engine.OnAfterDownload = [this](const QString&) {
            events << "AfterDownload";
        };
    }

    void publishPage(const Fields& fields) {
        Publication page;
        page.body = infoPage(fields);
        server.publish(kPagePath, page);
    }

    // Time-outs short enough for servers that never answer.
    void useShortTimeOuts() {
        engine.connectTimeout = 2s;
        engine.readTimeout = 2s;
    }

    QString clientFile() const { return target.filePath(kClientName); }
    QStringList filesInTarget() const {
        return QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QByteArray requestedPaths() {
        QByteArray paths;
        for (const ReceivedRequest& request : server.receivedRequests())
            paths += request.requestLine.split(' ').value(1) + ' ';
        return paths.trimmed();
    }

    UpdateServer server;
    QTemporaryDir target;
    TWebUpdate engine;
    QStringList events;
    QList<std::pair<int, int>> reads;
    bool overwrites = true;
};

TEST_F(WebUpdateTest, ThePublishedVersionIsNotNewer) {
    publishPage(updatePage("1.0.8.0"));

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events, (QStringList{"BeforeGetInfo", "AfterGetInfo", "NoUpdateFound"}));
    EXPECT_EQ(engine.ProductName(), QStringLiteral("Tampileur"));
    const QList<ReceivedRequest> requests = server.receivedRequests();
    ASSERT_EQ(requests.size(), 1);
    const ReceivedRequest& request = requests.first();
    EXPECT_EQ(request.requestLine, "GET " + kPagePath + " HTTP/1.0");
    EXPECT_EQ(request.header("Host"), QByteArray("localhost"));
    EXPECT_EQ(request.header("User-Agent"), QByteArray("TirvoUpdater"));
    EXPECT_EQ(request.header("Accept"), QByteArray("*/*"));
    EXPECT_EQ(request.header("Authorization"), kAuthorization);
    EXPECT_EQ(request.header("Pragma"), QByteArray("no-cache"));
    EXPECT_TRUE(filesInTarget().isEmpty());
}

TEST_F(WebUpdateTest, ANewerVersionIsDownloadedInReadsOfAtMost1025Bytes) {
    publishPage(updatePage());
    const QByteArray file = fileBody(10000);
    Publication download;
    download.body = file;
    download.contentType = "application/octet-stream";
    server.publish(kFilePath, download);

    EXPECT_TRUE(engine.CheckForAnUpdate());
    EXPECT_EQ(events, (QStringList{"BeforeGetInfo", "AfterGetInfo", "UpdateAvailable",
                                   "BeforeShowInfo", "BeforeDownload", "AfterDownload"}));
    QFile saved(clientFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), file);
    EXPECT_EQ(filesInTarget(), QStringList{kClientName});
    // The file's reads, after those of the page: each at most 1025 bytes, one event each.
    int previous = 0;
    int fileReads = 0;
    for (const auto& [total, downloaded] : reads) {
        if (total != file.size())
            continue;
        ++fileReads;
        EXPECT_GT(downloaded, previous);
        EXPECT_LE(downloaded - previous, 1025);
        previous = downloaded;
    }
    EXPECT_GE(fileReads, 10);
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last(), std::make_pair(10000, 10000));
    EXPECT_EQ(requestedPaths(), kPagePath + ' ' + kFilePath);
    for (const ReceivedRequest& request : server.receivedRequests())
        EXPECT_EQ(request.header("Authorization"), kAuthorization);
}

// The page may send the reader on, also to another host; a download path that begins with "/"
// is fetched from the host of the configured address even then. The credential goes only to
// the configured address's host.
TEST_F(WebUpdateTest, RedirectionsAreFollowedAndARootedPathComesFromTheConfiguredHost) {
    publishPage({{"mxRedirection", "http://127.0.0.1/second.htm"}});
    Publication second;
    second.body = infoPage({{"mxRedirection", "/third.htm"}});
    second.isPublic = true;
    server.publish("/second.htm", second);
    Fields third = updatePage();
    third[2].second = kFilePath;
    Publication last;
    last.body = infoPage(third);
    server.publish("/third.htm", last);
    Publication download;
    download.body = fileBody(3000);
    server.publish(kFilePath, download);

    EXPECT_TRUE(engine.CheckForAnUpdate());
    const QList<ReceivedRequest> requests = server.receivedRequests();
    ASSERT_EQ(requests.size(), 4);
    const QList<QByteArray> hosts{"localhost", "127.0.0.1", "localhost", "localhost"};
    for (qsizetype index = 0; index < requests.size(); ++index) {
        EXPECT_EQ(requests.at(index).header("Host"), hosts.at(index)) << index;
        EXPECT_EQ(requests.at(index).header("Authorization"),
                  index == 1 ? std::nullopt : std::optional<QByteArray>(kAuthorization))
            << index;
    }
    EXPECT_EQ(requestedPaths(), kPagePath + " /second.htm /third.htm " + kFilePath);
}

TEST_F(WebUpdateTest, APageThatRedirectsToItselfEndsTheCheck) {
    publishPage({{"mxProduct", "Tampileur"},
                 {"mxVersion", "2.0"},
                 {"mxRedirection", "http://localhost" + kPagePath}});

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events, (QStringList{"BeforeGetInfo", "DownloadError", "AfterGetInfo"}));
    EXPECT_EQ(server.receivedRequests().size(), 1);
}

TEST_F(WebUpdateTest, ARedirectionCycleEndsAfterTenPages) {
    publishPage({{"mxRedirection", "/other.htm"}});
    Publication other;
    other.body = infoPage({{"mxRedirection", kPagePath}});
    server.publish("/other.htm", other);

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(server.receivedRequests().size(), 10);
    EXPECT_EQ(events.count("DownloadError"), 2); // the chain, then the page without fields
}

// Pages the check cannot use: the events it fires.
struct PageCase {
    const char* name;
    std::optional<Fields> page; // none: nothing published, the server answers 404
    QStringList events;
};

void PrintTo(const PageCase& pageCase, std::ostream* out) {
    *out << pageCase.name;
}

class WebUpdatePageTest : public WebUpdateTest, public testing::WithParamInterface<PageCase> {};

TEST_P(WebUpdatePageTest, EndsTheCheckWithAnError) {
    if (GetParam().page)
        publishPage(*GetParam().page);
    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(requestedPaths(), kPagePath);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebUpdatePageTest,
    testing::Values(
        PageCase{"NoProduct",
                 Fields{{"mxVersion", "2.0"}},
                 {"BeforeGetInfo", "AfterGetInfo", "DownloadError"}},
        PageCase{"NoVersion",
                 Fields{{"mxProduct", "Tampileur"}},
                 {"BeforeGetInfo", "AfterGetInfo", "DownloadError"}},
        PageCase{"NotFound", std::nullopt, {"BeforeGetInfo", "AfterGetInfo", "DownloadError"}}),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

TEST_F(WebUpdateTest, AnUnreachablePageIsReportedTwice) {
    engine.HTTPPort = 444; // nothing listens there

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events,
              (QStringList{"BeforeGetInfo", "DownloadError", "AfterGetInfo", "DownloadError"}));
}

// Downloads that do not complete: nothing is left under the file's name, not even the older
// file the handler agreed to replace, the error is reported, and the check still reports the
// end of the download.
struct DownloadCase {
    const char* name;
    int status = 200;
    bool sendsLength = true;
    std::optional<qint64> announcedLength{};
    // Network faults: the body streamed to this length, a reset after so many bytes, an
    // answer that never comes.
    std::optional<qint64> streamLength{};
    std::optional<qint64> resetAfter{};
    bool held = false;
};

void PrintTo(const DownloadCase& downloadCase, std::ostream* out) {
    *out << downloadCase.name;
}

class WebUpdateDownloadTest : public WebUpdateTest,
                              public testing::WithParamInterface<DownloadCase> {};

TEST_P(WebUpdateDownloadTest, LeavesNoFileBehind) {
    useShortTimeOuts();
    publishPage(updatePage());
    Publication download;
    download.status = GetParam().status;
    download.body = fileBody(4000);
    download.sendsLength = GetParam().sendsLength;
    download.announcedLength = GetParam().announcedLength;
    download.streamLength = GetParam().streamLength;
    download.resetAfter = GetParam().resetAfter;
    download.held = GetParam().held;
    server.publish(kFilePath, download);
    // A file that goes on past its announced length is not read much further.
    const qint64 mostRead = download.announcedLength.value_or(download.body.size()) + 1025;
    for (const bool fileExists : {false, true}) {
        events.clear();
        if (fileExists) {
            QFile older(clientFile());
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("an older update");
        }

        EXPECT_FALSE(engine.CheckForAnUpdate());
        const QStringList expected =
            fileExists ? QStringList{"BeforeGetInfo",  "AfterGetInfo",     "UpdateAvailable",
                                     "BeforeShowInfo", "ClientFileExists", "BeforeDownload",
                                     "DownloadError",  "AfterDownload"}
                       : QStringList{"BeforeGetInfo",  "AfterGetInfo",   "UpdateAvailable",
                                     "BeforeShowInfo", "BeforeDownload", "DownloadError",
                                     "AfterDownload"};
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(filesInTarget().isEmpty()) << filesInTarget().join(' ').toStdString();
        ASSERT_FALSE(reads.isEmpty());
        EXPECT_LE(reads.last().second, mostRead);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, WebUpdateDownloadTest,
    testing::Values(DownloadCase{.name = "NoContentLength", .sendsLength = false},
                    DownloadCase{.name = "ShorterThanAnnounced", .announcedLength = 5000},
                    DownloadCase{.name = "LongerThanAnnounced", .announcedLength = 3000},
                    DownloadCase{.name = "NotFound", .status = 404},
                    DownloadCase{.name = "ConnectionResetPartWay", .resetAfter = 1500},
                    DownloadCase{.name = "GrowsToHundredMegabytesPastItsLength",
                                 .announcedLength = 3000,
                                 .streamLength = 100 * 1024 * 1024},
                    DownloadCase{.name = "NeverAnswered", .held = true}),
    [](const testing::TestParamInfo<DownloadCase>& info) { return info.param.name; });

TEST_F(WebUpdateTest, AnExistingFileIsReplacedWhenTheHandlerAgrees) {
    publishPage(updatePage());
    Publication download;
    download.body = fileBody(2000);
    server.publish(kFilePath, download);
    QFile older(clientFile());
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older update");
    older.close();

    EXPECT_TRUE(engine.CheckForAnUpdate());
    EXPECT_TRUE(events.contains("ClientFileExists"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), download.body);
    EXPECT_EQ(filesInTarget(), QStringList{kClientName});
}

TEST_F(WebUpdateTest, AnExistingFileTheHandlerKeepsIsNotRequested) {
    publishPage(updatePage());
    QFile older(clientFile());
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older update");
    older.close();
    overwrites = false;

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), (QStringList{"ClientFileExists", "DownloadError"}));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("an older update"));
    EXPECT_EQ(requestedPaths(), kPagePath);
}

// The page names a file inside the target folder, nothing else.
class WebUpdateClientNameTest : public WebUpdateTest,
                                public testing::WithParamInterface<const char*> {};

TEST_P(WebUpdateClientNameTest, OtherwiseNothingIsDownloaded) {
    Fields page = updatePage();
    page[3].second = GetParam();
    publishPage(page);

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), QStringList{"DownloadError"});
    EXPECT_EQ(requestedPaths(), kPagePath);
    EXPECT_TRUE(filesInTarget().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, WebUpdateClientNameTest,
                         testing::Values("", ".", "..", "../tampileur", "sub/tampileur",
                                         "..\\tampileur", "/dev/sda",
                                         // The installation's own files and hidden ones.
                                         "tampileur", "updater", "update.sh", "UPDATE.SH",
                                         "version.txt", "assets", ".profile", ".tampileur.deb"));

TEST_F(WebUpdateTest, ACheckStartedDuringATransferReturnsFalseAtOnce) {
    publishPage(updatePage());
    Publication download;
    download.body = fileBody(5000);
    server.publish(kFilePath, download);
    QList<bool> nestedResults;
    engine.processMessages = [&] {
        EXPECT_TRUE(engine.Active());
        nestedResults.append(engine.CheckForAnUpdate());
    };

    EXPECT_TRUE(engine.CheckForAnUpdate());
    EXPECT_FALSE(engine.Active());
    // At least after the first and the last read of the page and of the file.
    EXPECT_GE(nestedResults.size(), 4);
    EXPECT_FALSE(nestedResults.contains(true));
    EXPECT_EQ(server.receivedRequests().size(), 2);
}

// The application gets a turn after a transfer's first and last reads and at most once a frame
// between them, not for each of the file's 489 reads; the last one sees the last position.
TEST_F(WebUpdateTest, TheApplicationRunsAsOftenAsAWindowPaintsNotForEveryRead) {
    publishPage(updatePage());
    Publication download;
    download.body = fileBody(500000);
    server.publish(kFilePath, download);
    int fileTurns = 0;
    std::pair<int, int> seenAtLastTurn;
    engine.processMessages = [&] {
        if (!events.contains("BeforeDownload"))
            return;
        ++fileTurns;
        seenAtLastTurn = reads.last();
    };

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(engine.CheckForAnUpdate());
    const qint64 elapsedMs = clock.elapsed();

    EXPECT_GE(fileTurns, 2);
    EXPECT_LE(fileTurns, 2 + elapsedMs / 16 + 1);
    EXPECT_EQ(seenAtLastTurn, std::make_pair(500000, 500000));
}

TEST_F(WebUpdateTest, AbortEndsTheTransferWithoutAnEvent) {
    publishPage(updatePage());
    Publication download;
    download.body = fileBody(50000);
    server.publish(kFilePath, download);
    engine.processMessages = [&] {
        if (events.contains("BeforeDownload"))
            engine.Abort();
    };

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), (QStringList{"BeforeDownload", "AfterDownload"}));
    EXPECT_TRUE(filesInTarget().isEmpty());
}

// Information pages the network breaks: the transfer's error, then the check's own for a page
// without fields; nothing is downloaded.
struct PageFaultCase {
    const char* name;
    Publication page;
};

void PrintTo(const PageFaultCase& pageCase, std::ostream* out) {
    *out << pageCase.name;
}

Publication fileAnswer(const QByteArray& body) {
    Publication file;
    file.body = body;
    file.contentType = "application/octet-stream";
    return file;
}

Publication hundredMegabytePage() {
    Publication page;
    page.body = infoPage(updatePage()) + "<p>";
    page.streamLength = 100 * 1024 * 1024;
    return page;
}

Publication heldPage() {
    Publication page;
    page.body = infoPage(updatePage());
    page.held = true;
    return page;
}

Publication pageMovedTo(const QByteArray& location) {
    Publication page;
    page.status = 302;
    page.headers = {{"Location", location}};
    return page;
}

class WebUpdatePageFaultTest : public WebUpdateTest,
                               public testing::WithParamInterface<PageFaultCase> {};

TEST_P(WebUpdatePageFaultTest, IsReportedTwiceAndNothingIsDownloaded) {
    useShortTimeOuts();
    server.publish(kPagePath, GetParam().page);
    server.publish(kFilePath, fileAnswer(fileBody(2000)));

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    EXPECT_EQ(events,
              (QStringList{"BeforeGetInfo", "DownloadError", "AfterGetInfo", "DownloadError"}));
    EXPECT_EQ(requestedPaths(), kPagePath);
    EXPECT_TRUE(filesInTarget().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    PageFaults, WebUpdatePageFaultTest,
    testing::Values(PageFaultCase{"HundredMegabytes", hundredMegabytePage()},
                    PageFaultCase{"NeverAnswered", heldPage()},
                    PageFaultCase{"MovedToAFile", pageMovedTo("file:///etc/passwd")},
                    PageFaultCase{"MovedToFtp", pageMovedTo("ftp://127.0.0.1/webupdate.htm")}),
    [](const testing::TestParamInfo<PageFaultCase>& info) { return info.param.name; });

// A page cut by a reset counts as the bytes that came, as any page does: here too few for its
// fields.
TEST_F(WebUpdateTest, APageCutByAResetIsReadAsFarAsItCame) {
    Publication page;
    page.body = infoPage(updatePage());
    page.resetAfter = 40;
    server.publish(kPagePath, page);

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events, (QStringList{"BeforeGetInfo", "AfterGetInfo", "DownloadError"}));
    EXPECT_TRUE(filesInTarget().isEmpty());
}

// Markup nested a hundred thousand levels deep around the fields is just text to the reader.
TEST_F(WebUpdateTest, APageNestedAHundredThousandLevelsDeepIsRead) {
    Publication page;
    page.body = QByteArray("<b>").repeated(100000) + "\r\n" + infoPage(updatePage()) +
                QByteArray("</b>").repeated(100000);
    server.publish(kPagePath, page);
    server.publish(kFilePath, fileAnswer(fileBody(2000)));

    EXPECT_TRUE(engine.CheckForAnUpdate());
    EXPECT_EQ(filesInTarget(), QStringList{kClientName});
}

TEST_F(WebUpdateTest, AServerThatAcceptsAndNeverSpeaksEndsAtTheConnectionTimeOut) {
    useShortTimeOuts();
    SilentListener silent(444);
    engine.HTTPPort = 444;

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    EXPECT_EQ(events,
              (QStringList{"BeforeGetInfo", "DownloadError", "AfterGetInfo", "DownloadError"}));
}

TEST_F(WebUpdateTest, AnExpiredCertificateIsRefused) {
    publishPage(updatePage());
    server.changeCertificate(-2 * 24 * 3600, -24 * 3600);

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events,
              (QStringList{"BeforeGetInfo", "DownloadError", "AfterGetInfo", "DownloadError"}));
    EXPECT_TRUE(server.receivedRequests().isEmpty());
}

// The server's certificate runs out between the page and the file.
TEST_F(WebUpdateTest, ACertificateThatExpiresBeforeTheDownloadStopsIt) {
    publishPage(updatePage());
    server.publish(kFilePath, fileAnswer(fileBody(2000)));
    engine.OnBeforeDownload = [this](const QString&) {
        events << "BeforeDownload";
        server.changeCertificate(-2 * 24 * 3600, -24 * 3600);
    };

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), (QStringList{"BeforeDownload", "DownloadError", "AfterDownload"}));
    EXPECT_EQ(requestedPaths(), kPagePath);
    EXPECT_TRUE(filesInTarget().isEmpty());
}

// Addresses that lead anywhere but to an HTTP server: nothing is fetched from them, nothing is
// written, and the check ends with an error.
struct ElsewhereCase {
    const char* name;
    // The page's download address and the answer found there.
    QByteArray download;
    std::optional<Publication> file;
};

void PrintTo(const ElsewhereCase& elsewhereCase, std::ostream* out) {
    *out << elsewhereCase.name;
}

class WebUpdateElsewhereTest : public WebUpdateTest,
                               public testing::WithParamInterface<ElsewhereCase> {};

TEST_P(WebUpdateElsewhereTest, IsNotFollowed) {
    Fields page = updatePage();
    page[2].second = GetParam().download;
    publishPage(page);
    if (GetParam().file)
        server.publish(kFilePath, *GetParam().file);

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), (QStringList{"BeforeDownload", "DownloadError", "AfterDownload"}));
    EXPECT_TRUE(filesInTarget().isEmpty());
    EXPECT_EQ(server.receivedRequests().size(), GetParam().file ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebUpdateElsewhereTest,
    testing::Values(ElsewhereCase{"FileAddress", "file:///etc/passwd", {}},
                    ElsewhereCase{"FtpAddress", "ftp://127.0.0.1/tampileur.tar.gz", {}},
                    ElsewhereCase{"MovedToAFile", "http://localhost" + kFilePath,
                                  pageMovedTo("file:///etc/passwd")},
                    ElsewhereCase{"MovedToFtp", "http://localhost" + kFilePath,
                                  pageMovedTo("ftp://127.0.0.1/tampileur.tar.gz")}),
    [](const testing::TestParamInfo<ElsewhereCase>& info) { return info.param.name; });

// Something other than a regular file already bears the client file's name in the target
// folder. It counts as an existing file: kept when the handler says so, else replaced by the
// downloaded file itself, never written through.
struct PlacedEntryCase {
    const char* name;
    // Makes the entry at `path`; `outside` is a folder outside the target folder.
    std::function<bool(const QString& path, const QString& outside)> make;
    // What must stay as it was outside the target folder, with its content ("" for absent).
    QString outsideName;
    QByteArray outsideContent;
};

void PrintTo(const PlacedEntryCase& entryCase, std::ostream* out) {
    *out << entryCase.name;
}

bool linkTo(const QString& path, const QString& linkTarget) {
    return QFile::link(linkTarget, path);
}

class WebUpdatePlacedEntryTest : public WebUpdateTest,
                                 public testing::WithParamInterface<PlacedEntryCase> {};

TEST_P(WebUpdatePlacedEntryTest, IsReplacedNeverWrittenThrough) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.filePath(GetParam().outsideName);
    if (!GetParam().outsideContent.isEmpty()) {
        QFile file(outsideFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().outsideContent);
    }
    ASSERT_TRUE(GetParam().make(clientFile(), outside.path()));
    publishPage(updatePage());
    const QByteArray update = fileBody(3000);
    server.publish(kFilePath, fileAnswer(update));

    for (const bool replaces : {false, true}) {
        events.clear();
        overwrites = replaces;
        EXPECT_EQ(engine.CheckForAnUpdate(), replaces);
        EXPECT_TRUE(events.contains("ClientFileExists"));
        EXPECT_EQ(events.contains("DownloadError"), !replaces);
    }
    const QFileInfo saved(clientFile());
    EXPECT_TRUE(saved.isFile() && !saved.isSymLink());
    QFile file(clientFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), update);
    EXPECT_EQ(filesInTarget(), QStringList{kClientName});
    // Outside the target folder, everything is as it was.
    QFile outsideNow(outsideFile);
    if (GetParam().outsideContent.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(outsideFile));
    } else {
        ASSERT_TRUE(outsideNow.open(QIODevice::ReadOnly));
        EXPECT_EQ(outsideNow.readAll(), GetParam().outsideContent);
    }
    EXPECT_EQ(
        QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        GetParam().outsideContent.isEmpty() ? QStringList{} : QStringList{GetParam().outsideName});
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WebUpdatePlacedEntryTest,
    testing::Values(PlacedEntryCase{"LinkToAFileOutside",
                                    [](const QString& path, const QString& outside) {
                                        return linkTo(path,
                                                      outside + QStringLiteral("/installed.sh"));
                                    },
                                    QStringLiteral("installed.sh"), "#!/bin/sh\n"},
                    PlacedEntryCase{"LinkToNothingYetOutside",
                                    [](const QString& path, const QString& outside) {
                                        return linkTo(path,
                                                      outside + QStringLiteral("/planted.sh"));
                                    },
                                    QStringLiteral("planted.sh"), ""},
                    PlacedEntryCase{"LinkToADevice",
                                    [](const QString& path, const QString&) {
                                        return linkTo(path, QStringLiteral("/dev/null"));
                                    },
                                    QStringLiteral("unused"), ""},
                    PlacedEntryCase{"Fifo",
                                    [](const QString& path, const QString&) {
                                        return ::mkfifo(QFile::encodeName(path).constData(),
                                                        0600) == 0;
                                    },
                                    QStringLiteral("unused"), ""}),
    [](const testing::TestParamInfo<PlacedEntryCase>& info) { return info.param.name; });

// A file on another host (a mirror) is asked for without the credential, unless that host is
// one of the configured addresses' (the fallback page's, here).
TEST_F(WebUpdateTest, TheCredentialGoesOnlyToTheConfiguredHosts) {
    UpdateServer::Options mirrorOptions;
    mirrorOptions.address = QStringLiteral("127.0.0.2");
    mirrorOptions.certsDir = server.certsDir();
    UpdateServer mirror(mirrorOptions);
    Fields page = updatePage();
    page[2].second = "http://127.0.0.2" + kFilePath;
    publishPage(page);
    Publication file = fileAnswer(fileBody(3000));
    file.isPublic = true;
    mirror.publish(kFilePath, file);

    for (const bool mirrorIsConfigured : {false, true}) {
        if (mirrorIsConfigured)
            engine.credentialAddresses.append(QStringLiteral("http://127.0.0.2/fallback.htm"));
        EXPECT_TRUE(engine.CheckForAnUpdate());
        const QList<ReceivedRequest> fileRequests = mirror.receivedRequests();
        ASSERT_EQ(fileRequests.size(), mirrorIsConfigured ? 2 : 1);
        EXPECT_EQ(fileRequests.last().header("Host"), QByteArray("127.0.0.2"));
        EXPECT_EQ(fileRequests.last().header("Authorization"),
                  mirrorIsConfigured ? std::optional<QByteArray>(kAuthorization) : std::nullopt);
        EXPECT_EQ(server.receivedRequests().last().header("Authorization"), kAuthorization);
    }
}

// A server that never stops sending but hardly moves (two bytes a second) holds the transfer
// no longer than the read time-out.
TEST_F(WebUpdateTest, ATransferThatTricklesFails) {
    // Long enough for a slow start on a loaded machine, short against the 30 s the file takes.
    engine.readTimeout = 5s;
    publishPage(updatePage());
    Publication trickling = fileAnswer(fileBody(60));
    trickling.byteIntervalSeconds = 0.5;
    server.publish(kFilePath, trickling);

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), (QStringList{"BeforeDownload", "DownloadError", "AfterDownload"}));
    EXPECT_TRUE(filesInTarget().isEmpty());
}

// A file announced larger than its folder's free space is refused before any byte of it is
// read.
TEST_F(WebUpdateTest, AFileLargerThanTheFreeSpaceIsNotRead) {
    publishPage(updatePage());
    Publication huge = fileAnswer(fileBody(1000));
    huge.streamLength = 10 * 1024 * 1024;
    huge.announcedLength = qint64(1) << 50; // a pebibyte
    server.publish(kFilePath, huge);
    engine.OnBeforeDownload = [this](const QString&) {
        events << "BeforeDownload";
        reads.clear();
    };

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_EQ(events.mid(4), (QStringList{"BeforeDownload", "DownloadError", "AfterDownload"}));
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_TRUE(filesInTarget().isEmpty());
}

// Without a target folder the file goes to a folder made for it in the temporary folder, which
// only its user may enter, never to a name in the temporary folder itself that another user
// could foresee; a failed download takes that folder away again.
TEST_F(WebUpdateTest, WithoutATargetFolderTheFileGoesToAPrivateFolder) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const EnvironmentScope environment({{"TMPDIR", QFile::encodeName(temporary.path())}});
    engine.TargetFolder.clear();
    publishPage(updatePage());
    const QByteArray update = fileBody(2000);
    server.publish(kFilePath, fileAnswer(update));
    QString downloaded;
    engine.OnBeforeDownload = nullptr;
    engine.OnAfterDownload = [&](const QString& FileName) {
        downloaded = FileName;
    };

    ASSERT_TRUE(engine.CheckForAnUpdate());
    const QFileInfo file(downloaded);
    EXPECT_EQ(file.fileName(), kClientName);
    const QFileInfo folder(file.absolutePath());
    EXPECT_EQ(folder.dir().absolutePath(), QDir(temporary.path()).absolutePath());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.absoluteFilePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    QFile saved(downloaded);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), update);

    ASSERT_TRUE(QDir(folder.absoluteFilePath()).removeRecursively());
    Publication missing;
    missing.status = 404;
    server.publish(kFilePath, missing);
    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_TRUE(
        QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The requests go through the session's proxy.
TEST_F(WebUpdateTest, TheCheckGoesThroughTheSessionProxy) {
    LocalProxy proxy;
    const EnvironmentScope session({{"https_proxy", proxy.url()}, {"no_proxy", {}}});
    publishPage(updatePage());
    server.publish(kFilePath, fileAnswer(fileBody(2000)));

    EXPECT_TRUE(engine.CheckForAnUpdate());
    EXPECT_EQ(proxy.tunnels(), (QList<QByteArray>{"localhost:443", "localhost:443"}));
}

// Update files signed with a key pair made for the test, and their signatures published beside
// them.
class WebUpdateSignatureTest : public WebUpdateTest {
protected:
    void SetUp() override {
        WebUpdateTest::SetUp();
        engine.updatePublicKey = MinisignPublicKey::parse(keys.publicKey());
        ASSERT_TRUE(signing.isValid());
    }

    // Publishes `file` and, unless null, its signature.
    void publishSigned(const QByteArray& file, const QByteArray& signature) {
        server.publish(kFilePath, fileAnswer(file));
        if (!signature.isNull())
            server.publish(kFilePath + ".minisig", fileAnswer(signature));
    }

    // minisign's signature of `content` with this trusted comment.
    QByteArray sign(const MinisignKeys& signer, const QByteArray& content, const QString& comment,
                    bool legacy = false) {
        const QString path = signing.filePath(kClientName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return signer.sign(path, comment, legacy);
    }

    MinisignKeys keys;
    QTemporaryDir signing;
};

const QString kTrustedComment =
    QStringLiteral("product=Tampileur version=1.0.9 file=tampileur-update.tar.gz");

TEST_F(WebUpdateSignatureTest, AFileSignedForThePageIsKeptWithItsSignature) {
    publishPage(updatePage());
    const QByteArray update = fileBody(5000);
    const QByteArray signature = sign(keys, update, kTrustedComment);
    publishSigned(update, signature);

    EXPECT_TRUE(engine.CheckForAnUpdate());
    EXPECT_TRUE(engine.fileDownloaded());
    EXPECT_EQ(requestedPaths(), kPagePath + ' ' + kFilePath + ' ' + kFilePath + ".minisig");
    EXPECT_EQ(filesInTarget(),
              (QStringList{kClientName, kClientName + QStringLiteral(".minisig")}));
    QFile saved(clientFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), update);
    QFile savedSignature(clientFile() + QStringLiteral(".minisig"));
    ASSERT_TRUE(savedSignature.open(QIODevice::ReadOnly));
    EXPECT_EQ(savedSignature.readAll(), signature);
}

// Signatures that do not vouch for the file the page leads to: the download fails and leaves
// nothing, neither the file nor its signature, nor an older download of the same name.
struct SignatureCase {
    enum class Fault {
        None,
        FileAlteredAfterSigning,
        AnotherKey,
        // The signed comment named version 1.0.8; its text was changed to 1.0.9 afterwards.
        CommentRewritten,
        LegacyForm,
        NotPublished,
        // Padded with blank lines beyond the size any signature has.
        LargerThanFourKilobytes,
    };

    const char* name;
    Fault fault = Fault::None;
    QString comment = kTrustedComment;
    QByteArray pageVersion = "1.0.9";
    // The installed version and how it is compared (the missing version file's fallback).
    QString installed = QStringLiteral("1.0.8.0");
    TVersionFormat format = TVersionFormat::vfStandard;
};

void PrintTo(const SignatureCase& signatureCase, std::ostream* out) {
    *out << signatureCase.name;
}

class WebUpdateRefusedSignatureTest : public WebUpdateSignatureTest,
                                      public testing::WithParamInterface<SignatureCase> {};

TEST_P(WebUpdateRefusedSignatureTest, FailsTheDownload) {
    using Fault = SignatureCase::Fault;
    const Fault fault = GetParam().fault;
    engine.ProductInfo.Version = GetParam().installed;
    engine.ProductInfo.VersionFormat = GetParam().format;
    publishPage(updatePage(GetParam().pageVersion));
    const QByteArray update = fileBody(5000);
    const MinisignKeys otherKeys;
    QString comment = GetParam().comment;
    if (fault == Fault::CommentRewritten)
        comment.replace(QStringLiteral("version=1.0.9"), QStringLiteral("version=1.0.8"));
    QByteArray signature = sign(fault == Fault::AnotherKey ? otherKeys : keys, update, comment,
                                fault == Fault::LegacyForm);
    if (fault == Fault::CommentRewritten)
        signature.replace("version=1.0.8", "version=1.0.9");
    if (fault == Fault::LargerThanFourKilobytes)
        signature += QByteArray(5000, '\n');
    if (fault == Fault::NotPublished)
        signature = QByteArray();
    QByteArray published = update;
    if (fault == Fault::FileAlteredAfterSigning)
        published[100] = static_cast<char>(published.at(100) ^ 1);
    publishSigned(published, signature);
    QFile older(clientFile());
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older update");
    older.close();

    EXPECT_FALSE(engine.CheckForAnUpdate());
    EXPECT_FALSE(engine.fileDownloaded());
    EXPECT_EQ(events.mid(4), (QStringList{"ClientFileExists", "BeforeDownload", "DownloadError",
                                          "AfterDownload"}));
    EXPECT_TRUE(filesInTarget().isEmpty()) << filesInTarget().join(' ').toStdString();
}

using Fault = SignatureCase::Fault;

INSTANTIATE_TEST_SUITE_P(
    Signatures, WebUpdateRefusedSignatureTest,
    testing::Values(
        SignatureCase{.name = "FileAlteredAfterSigning", .fault = Fault::FileAlteredAfterSigning},
        SignatureCase{.name = "AnotherKey", .fault = Fault::AnotherKey},
        SignatureCase{.name = "CommentRewritten", .fault = Fault::CommentRewritten},
        SignatureCase{.name = "LegacyForm", .fault = Fault::LegacyForm},
        SignatureCase{.name = "NotPublished", .fault = Fault::NotPublished},
        SignatureCase{.name = "LargerThanFourKilobytes", .fault = Fault::LargerThanFourKilobytes},
        SignatureCase{.name = "AnotherVersion",
                      .comment = QStringLiteral(
                          "product=Tampileur version=1.0.10 file=tampileur-update.tar.gz")},
        SignatureCase{.name = "AnotherFile",
                      .comment = QStringLiteral("product=Tampileur version=1.0.9 file=other.deb")},
        SignatureCase{
            .name = "AnotherProduct",
            .comment = QStringLiteral("product=Autre version=1.0.9 file=tampileur-update.tar.gz")},
        // Newer than the installed "0.9" as text only: the signed version must be newer in the
        // standard comparison too.
        SignatureCase{.name = "NotNewerInTheStandardComparison",
                      .comment = QStringLiteral(
                          "product=Tampileur version=0.9a file=tampileur-update.tar.gz"),
                      .pageVersion = "0.9a",
                      .installed = QStringLiteral("0.9"),
                      .format = TVersionFormat::vfString}),
    [](const testing::TestParamInfo<SignatureCase>& info) { return info.param.name; });

} // namespace
