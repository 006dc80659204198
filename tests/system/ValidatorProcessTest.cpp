/*
 * Runs the validator as a separate process and checks from outside what it shows, stores, writes
 * and how it ends. A test queues the service's answers, starts the program, waits for its "ready"
 * line, then sends commands as text lines and reads reports back the same way. What the window
 * shows comes from those reports, while the stored quota and the version file are read straight
 * from disk. Most waits are there to fix an order between the two processes, so moving one can
 * leave a test passing without the situation it is meant to create.
 */
#include "tests/support/TestStore.h"
#include "tests/system/CounterInstallation.h"
#include "tests/system/DrivenValidator.h"
#include "validation/store/uDBMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int kWaitMs = DrivenValidator::kWaitMs;
// The comparison with validatedTickets() demands that this text reach the service character for
// character, plus sign included.
const QString kTicket = QStringLiteral("a1234560+0ABCDEF5x");

// Googletest builds a new fixture object for each test, so the CounterInstallation base is
// constructed anew too. The tests count on that: they expect a stored quota of 12 before anything
// has changed it.
class ValidatorProcessTest : public testing::Test, protected CounterInstallation {
protected:
    // Opens the store afresh at each call and reads it from the test's own process, so it sees
    // what the validator has really stored and not merely what its label shows.
    int storedQuota() const {
        return TDBMain(environment.storePath(), TestStore::kPassword).SqlGetQuota();
    }
    QString versionFile() const {
        return environment.sharedDocuments() + QStringLiteral("/Astrelin/Tampileur/version.txt");
    }
    // The "(missing)" text keeps a file that cannot be opened apart from an empty one, which gives
    // an empty array.
    QByteArray versionFileContent() const {
        QFile file(versionFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Waits until the service has received this many requests.
    bool waitForRequests(qsizetype count) {
        // The count covers all requests the service has received so far, not those since this
        // call, so the second request of a test is awaited with 2.
        QElapsedTimer clock;
        clock.start();
        while (service->receivedRequests().size() < count) {
            // The limit is looked at only while requests are lacking, so a count already reached
            // returns true without any sleep.
            if (clock.elapsed() > kWaitMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    bool waitForRequest() { return waitForRequests(1); }
    // Tells the validator to end with `end` and checks that it ends in order; the time it took,
    // recorded as the test's EndedAfterMs, or nothing when it did not end.
    std::optional<qint64> endInOrder(DrivenValidator& validator, const std::function<void()>& end) {
        // The clock starts before the program is told to end, so the time includes delivering the
        // signal or command.
        QElapsedTimer clock;
        clock.start();
        end();
        // An empty result is not yet a failure: the caller has to assert has_value(). ASSERT
        // macros cannot be used in here, since they return without a value.
        if (!validator.waitForEnd())
            return std::nullopt;
        const qint64 endedAfter = clock.elapsed();
        RecordProperty("EndedAfterMs", QString::number(endedAfter).toStdString());
        // QProcess reports CrashExit for a process killed by a signal, so NormalExit shows that
        // the program returned by itself, even when it was told to end with SIGTERM.
        EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit) << validator.errors().constData();
        EXPECT_EQ(validator.exitCode(), 0);
        return endedAfter;
    }
};

// Follows one ticket from scan to outcome, then scans it again. The quota goes from 12 to 24 on
// the label and in the store, and the two are checked separately because either could change
// without the other.
TEST_F(ValidatorProcessTest, ABarcodeGoesThroughTheServiceToItsOutcome) {
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    ASSERT_TRUE(validator.waitForLine("quota 12"));
    EXPECT_TRUE(validator.waitForLine("outcome En attente d'un ticket"));

    validator.say("scan " + kTicket.toUtf8());
    ASSERT_TRUE(validator.waitForLine("outcome Le ticket a été validé avec succés"))
        << validator.lines().join('\n').toStdString();
    ASSERT_TRUE(validator.waitForLine("quota 24"));
    EXPECT_EQ(storedQuota(), 24);

    // The same ticket again: the service refuses it.
    validator.say("scan " + kTicket.toUtf8());
    // The driver reports an outcome only when its text differs from the last one, so this line can
    // only come from a change on screen.
    ASSERT_TRUE(validator.waitForLine("outcome Ce ticket a déja été validé"));
    sendUpdateReady();
    ASSERT_TRUE(validator.waitForEnd());
}

TEST_F(ValidatorProcessTest, TheUpdatersSignalEndsTheProgramAtOnceInTheMiddleOfAValidation) {
    CannedAnswer slow;
    slow.body = R"({"status":"ok","quota":3})";
    // Ten seconds is longer than the 8 s allowed below, so a program that waited for its answer
    // before ending would fail the time check.
    slow.delayBeforeSeconds = 10;
    service->queueAnswer(slow);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    validator.say("scan " + kTicket.toUtf8());
    // The signal must not go out before the service has the request; sent earlier, it would only
    // end an idle program.
    ASSERT_TRUE(waitForRequest());

    const std::optional<qint64> endedAfter = endInOrder(validator, [this] { sendUpdateReady(); });
    ASSERT_TRUE(endedAfter.has_value());
    // Well before the service's answer was due.
    EXPECT_LT(*endedAfter, 8000);
    EXPECT_FALSE(validator.lines().contains("outcome Le ticket a été validé avec succés"));
    // 12 is the quota from before the scan. Had the abandoned answer been used, its 3 would be
    // stored here.
    EXPECT_EQ(storedQuota(), 12);
}

// The same situation as with the updater's signal, but ended through SIGTERM. No time is measured
// here; the only limit is the one waitForEnd() applies.
TEST_F(ValidatorProcessTest, TheEndOfTheSessionEndsTheProgramInOrderDuringAValidation) {
    CannedAnswer slow;
    slow.body = R"({"status":"ok","quota":3})";
    slow.delayBeforeSeconds = 10;
    service->queueAnswer(slow);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    validator.say("scan " + kTicket.toUtf8());
    ASSERT_TRUE(waitForRequest());

    ::kill(static_cast<pid_t>(validator.pid()), SIGTERM);
    ASSERT_TRUE(validator.waitForEnd());
    // Left to its default action, SIGTERM would kill the process and give CrashExit, so this
    // proves that the program handles the signal.
    EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit) << validator.errors().constData();
    EXPECT_EQ(validator.exitCode(), 0);
    EXPECT_EQ(storedQuota(), 12);
}

TEST_F(ValidatorProcessTest, RewritesTheVersionFileAtEveryStart) {
    // The first content is 22 bytes long and the new one 9, so a rewrite that did not truncate
    // would leave old text behind. The second round starts from an empty file.
    for (const QByteArray& before : {QByteArray("0.9.9.9\r\nold content\r\n"), QByteArray()}) {
        QFile old(versionFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(before);
        // Closing flushes the content to disk before the validator starts and rewrites the file.
        old.close();

        DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
        ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
        // Read as soon as the window is reported, so the file has to be written by then.
        EXPECT_EQ(versionFileContent(), QByteArray("1.0.8.0\r\n"));
        sendUpdateReady();
        // The program must be gone before the next round prepares the file again for a new
        // process.
        ASSERT_TRUE(validator.waitForEnd());
    }
}

// Forces a refresh and a validation to overlap and checks the order in which their quotas are
// stored. If the refresh's 25 were written last, it would undo the validation's 24.
TEST_F(ValidatorProcessTest, ARefreshAnsweredBeforeAValidationDoesNotStoreItsQuotaAfterIt) {
    // The service answers the refresh with its quota of the moment and the validation with
    // one less; each answer is held until the test lets it go.
    CannedAnswer refreshed;
    refreshed.body = R"({"quota":25})";
    refreshed.held = true;
    // Answers are queued in the order in which the requests will arrive: the refresh first, then
    // the validation.
    service->queueAnswer(refreshed);
    CannedAnswer validated;
    validated.body = R"({"status":"ok","quota":24})";
    validated.held = true;
    service->queueAnswer(validated);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();

    validator.say("click-refresh");
    ASSERT_TRUE(waitForRequest());
    // A ticket scanned while the refresh waits for its answer starts its validation at once.
    validator.say("scan " + kTicket.toUtf8());
    // "validating" is sent when the progress dialog shows. Waiting for it before releasing the
    // refresh ensures that both operations are under way together.
    ASSERT_TRUE(validator.waitForLine("validating")) << validator.lines().join('\n').toStdString();
    service->releaseHeldAnswer();
    // The validation's request goes out only once the refresh's quota is stored.
    ASSERT_TRUE(waitForRequests(2));
    // The validation's answer is still held at this point, so 25 can only come from the refresh.
    EXPECT_EQ(storedQuota(), 25);
    service->releaseHeldAnswer();
    // nextLine() is compared with the text after the prefix. "completed" comes when the dialog
    // closes, after the outcome was shown, so it marks the end of the whole validation.
    ASSERT_EQ(validator.nextLine(QStringLiteral("completed ")),
              QStringLiteral("Le ticket a été validé avec succés"));
    EXPECT_TRUE(validator.waitForLine("quota 24"));
    EXPECT_EQ(storedQuota(), 24);
    EXPECT_EQ(service->validatedTickets(), QStringList{kTicket});
    sendUpdateReady();
    ASSERT_TRUE(validator.waitForEnd());
}

// The two requests the window waits for, and the three ways the program is told to end.
enum class Wait { QuotaRefresh, ConnectionTest };
enum class Ending { UpdatersSignal, Quitter, EndOfSession };

// One pairing of a pending request with a way to end. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct EndingCase {
    const char* name;
    Wait wait;
    Ending ending;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EndingCase; otherwise failures would print the struct's raw bytes.
void PrintTo(const EndingCase& endingCase, std::ostream* out) {
    *out << endingCase.name;
}

bool machineHasDefaultRoute() {
    QProcess ip;
    ip.start(QStringLiteral("ip"),
             {QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("default")});
    // A missing `ip` command or one that takes over a minute counts as no route, which leads to a
    // skipped test and not a failed one.
    return ip.waitForFinished(60000) && !ip.readAllStandardOutput().trimmed().isEmpty();
}

class EndingDuringARequest : public ValidatorProcessTest,
                             public testing::WithParamInterface<EndingCase> {
protected:
    void tellToEnd(DrivenValidator& validator) {
        switch (GetParam().ending) {
        case Ending::UpdatersSignal:
            sendUpdateReady();
            break;
        // This command arrives through the driver's socket notifier, so this ending also requires
        // an event loop to keep running in the program while the request is pending.
        case Ending::Quitter:
            validator.say("menu Quitter1");
            break;
        case Ending::EndOfSession:
            ::kill(static_cast<pid_t>(validator.pid()), SIGTERM);
            break;
        }
    }
};

// The service holds its answer well beyond the time the program may take to end: the request
// is abandoned, nothing of it is stored or shown, and the program ends in order.
TEST_P(EndingDuringARequest, EndsAtOnceAndAbandonsTheRequest) {
    CannedAnswer held;
    if (GetParam().wait == Wait::QuotaRefresh) {
        held.body = R"({"quota":31})";
        held.delayBeforeSeconds = 20;
    } else {
        // Skipping returns from the test body, here before any answer is queued or any process
        // started.
        if (!machineHasDefaultRoute())
            GTEST_SKIP() << "without a network connection the test asks no server";
        // One byte a second: the test gives up only at its 10 s bound.
        held.body = "Tampileur is here, answering slowly";
        held.contentType = "text/plain";
        // The body has 35 characters, so it would need about 35 seconds to arrive in full.
        held.byteIntervalSeconds = 1;
    }
    service->queueAnswer(held);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    if (GetParam().wait == Wait::QuotaRefresh) {
        validator.say("click-refresh");
    } else {
        // Must precede the menu command: a message box is modal and would otherwise stay open with
        // nobody to click it.
        validator.say("close-boxes");
        validator.say("menu esterlaconnexionInternet1");
    }
    ASSERT_TRUE(waitForRequest()) << validator.lines().join('\n').toStdString();

    const std::optional<qint64> endedAfter = endInOrder(validator, [&] { tellToEnd(validator); });
    ASSERT_TRUE(endedAfter.has_value());
    // Well before the answer was due.
    EXPECT_LT(*endedAfter, 8000);
    EXPECT_EQ(storedQuota(), 12);
    EXPECT_FALSE(validator.lines().contains("quota 31"));
    // Accepts no box at all, or exactly one saying that the connection works. Any other text, such
    // as an error caused by the abandoned request, or a second box fails the test.
    const QStringList boxes = validator.lines().filter(QRegularExpression(QStringLiteral("^box ")));
    EXPECT_TRUE(boxes.isEmpty() ||
                boxes == QStringList{"box Votre connexion internet fonctionne normalement."})
        << boxes.join('\n').toStdString();
}

// Pairs each of the two requests with each of the three endings.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndingDuringARequest,
    testing::Values(
        EndingCase{"RefreshThenUpdatersSignal", Wait::QuotaRefresh, Ending::UpdatersSignal},
        EndingCase{"RefreshThenQuitter", Wait::QuotaRefresh, Ending::Quitter},
        EndingCase{"RefreshThenEndOfSession", Wait::QuotaRefresh, Ending::EndOfSession},
        EndingCase{"ConnectionTestThenUpdatersSignal", Wait::ConnectionTest,
                   Ending::UpdatersSignal},
        EndingCase{"ConnectionTestThenQuitter", Wait::ConnectionTest, Ending::Quitter},
        EndingCase{"ConnectionTestThenEndOfSession", Wait::ConnectionTest, Ending::EndOfSession}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// What may be found at the version file's name instead of a regular file.
enum class OddVersionFile { LinkToAnotherFile, NamedPipe };

const char* nameOf(OddVersionFile odd) {
    return odd == OddVersionFile::LinkToAnotherFile ? "LinkToAnotherFile" : "NamedPipe";
}

void PrintTo(OddVersionFile odd, std::ostream* out) {
    *out << nameOf(odd);
}

class VersionFileName : public ValidatorProcessTest,
                        public testing::WithParamInterface<OddVersionFile> {
protected:
    static bool isPipe(const QString& path) {
        struct stat status {};
        // lstat does not follow links, so a link that leads to a pipe is not taken for one. It
        // does not open the path either, which could block on a pipe.
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
               S_ISFIFO(status.st_mode);
    }
};

// Whoever may write the folder could otherwise have the validator truncate any file of the
// user's through a link, or hang its start-up on a pipe that nobody reads.
TEST_P(VersionFileName, IsLeftAloneWhenItIsNotARegularFileAndTheWindowOpens) {
    // The link's target lies outside the version folder, and its content shows whether the
    // validator wrote through the link.
    const QString victim = environment.root() + QStringLiteral("/victim.txt");
    QFile precious(victim);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me\n");
    precious.close();
    // Both calls fail if the name is already taken, so the version file must not exist yet.
    if (GetParam() == OddVersionFile::LinkToAnotherFile)
        ASSERT_TRUE(QFile::link(victim, versionFile()));
    else
        ASSERT_EQ(::mkfifo(QFile::encodeName(versionFile()).constData(), 0644), 0);

    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN));
    // Opening a pipe for writing normally blocks until somebody reads it; a validator doing so at
    // start-up would never report "ready".
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    sendUpdateReady();
    ASSERT_TRUE(validator.waitForEnd());
    EXPECT_EQ(validator.exitCode(), 0) << validator.errors().constData();

    // The odd entry must still be there itself: deleting it and writing a regular file in its
    // place would fail as well.
    if (GetParam() == OddVersionFile::LinkToAnotherFile)
        EXPECT_TRUE(QFileInfo(versionFile()).isSymLink());
    else
        EXPECT_TRUE(isPipe(versionFile()));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep me\n"));
    // Leaving the file alone must not go unnoticed: the log has to name the path that could not be
    // written.
    const QString log = drivenValidatorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("VersionFileError - Impossible d'écrire le fichier de "
                                            "version : écriture de « %1 » impossible")
                                 .arg(versionFile())))
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionFileName,
                         testing::Values(OddVersionFile::LinkToAnotherFile,
                                         OddVersionFile::NamedPipe),
                         [](const testing::TestParamInfo<OddVersionFile>& info) {
                             return nameOf(info.param);
                         });

// Passes options that Qt normally takes out of the command line for itself and checks that none
// has any effect. The driven program can be asked about its state; the installed one can only be
// watched through its version file and its exit.
TEST_F(ValidatorProcessTest, TakesNoQtOptionsFromTheCommandLine) {
    QTemporaryFile styleSheet;
    ASSERT_TRUE(styleSheet.open());
    styleSheet.write("QWidget { background: red; }");
    // Closing writes the style sheet out but keeps the file, which is removed only when the object
    // is destroyed, after both processes.
    styleSheet.close();
    const QStringList options{QStringLiteral("-platform"), QStringLiteral("nosuchplatform"),
                              QStringLiteral("-reverse"), QStringLiteral("-stylesheet"),
                              styleSheet.fileName()};

    DrivenValidator driven(bus, QStringLiteral(TAMPILEUR_DRIVEN), options);
    ASSERT_TRUE(driven.waitForLine("ready")) << driven.errors().constData();
    // "ready" already rules out the unknown platform, with which Qt could not start. The other two
    // options would not stop the program, so their effect has to be asked for.
    driven.say("options");
    EXPECT_TRUE(driven.waitForLine("options platform=offscreen reverse=0 stylesheet=0"))
        << driven.lines().join('\n').toStdString();
    sendUpdateReady();
    ASSERT_TRUE(driven.waitForEnd());

    // The program itself starts with them and runs until the updater's signal.
    QFile::remove(versionFile());
    DrivenValidator installed(bus, QStringLiteral(TAMPILEUR), options);
    QElapsedTimer clock;
    clock.start();
    // This program has no driver and reports no "ready". The version file, deleted just before
    // because the driven run had written one, shows by its return that start-up got that far.
    while (!QFile::exists(versionFile()) && clock.elapsed() < kWaitMs)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(versionFile())) << installed.errors().constData();
    sendUpdateReady();
    ASSERT_TRUE(installed.waitForEnd());
    EXPECT_EQ(installed.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(installed.exitCode(), 0) << installed.errors().constData();
}

} // namespace
