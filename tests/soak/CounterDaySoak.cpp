// A day at the counter: the validator as installed (with its driver, for the outcome of each
// scan) reads a serial scanner made with umockdev and validates many tickets in a row against
// the stand-in operator service, which is restarted twice on the way. A tenth of the scans are
// not ticket numbers and a tenth are tickets the service has already validated. Afterwards it
// checks that every ticket reached the service once, that the stored quota is the service's,
// that the program's memory, descriptors and threads did not grow, and what the log holds.
//
// Not part of the test run (it takes a while); see the README's testing section:
//   tests/support/private-session build-soak/tests/soak/counter_day_soak
// Prints its figures and exits non-zero when a check fails.
#include "capture/SerialScanner.h"
#include "platform/InternetConnection.h"
#include "platform/linux/SessionBusNames.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/OperatorService.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "tests/system/DrivenValidator.h"
#include "validation/store/uDBMain.h"
#include "validation/workflow/TicketFormat.h"
#include "validation/workflow/ValidationDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kDefaultTickets = 10000;
// Scans made while the service is down, at each of its two restarts.
constexpr int kScansPerRestart = 5;
// Where the program's growth is measured from: past start-up and its first allocations.
constexpr int kBaselineTicket = 100;
constexpr qint64 kMaxRssGrowthKb = 2048;
// Pool threads and a connection's descriptor may take this long to go after the last scan.
constexpr int kSettleMs = 45000;
const QString kSerialPort = QStringLiteral("ttyACM8");

int ticketsToScan() {
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("TAMPILEUR_SOAK_TICKETS", &ok);
    return ok && count > kBaselineTicket ? count : kDefaultTickets;
}

struct ProcessFigures {
    qint64 rssKb = 0;
    qsizetype descriptors = 0;
    qsizetype threads = 0;
};

ProcessFigures figuresOf(qint64 pid) {
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    ProcessFigures figures;
    QFile status(proc + QStringLiteral("status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                figures.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    const auto entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    figures.descriptors = QDir(proc + QStringLiteral("fd")).entryList(entries).size();
    figures.threads = QDir(proc + QStringLiteral("task")).entryList(entries).size();
    return figures;
}

// A well-formed ticket number of its own for each serial number.
QString ticketNumber(quint64 serial) {
    const auto digits = [](quint64 value, int width) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    return QLatin1Char('b') + digits(serial % 10000, 4) + QStringLiteral("000+0") +
           digits(serial / 10000 % 1000000, 6) + QStringLiteral("5x");
}

// A barcode that is not a ticket number, of one of four kinds.
QString malformedBarcode(quint64 serial, QRandomGenerator& random) {
    QString text = ticketNumber(serial);
    switch (random.bounded(4)) {
    case 0:
        return text.left(17);
    case 1:
        return text + QLatin1Char('7');
    case 2:
        return text.replace(0, 1, QLatin1Char('x'));
    default:
        return text.replace(8, 1, QLatin1Char('9'));
    }
}

class CounterDay : public testing::Test {
protected:
    void SetUp() override {
        startService(0);
        TestStore::write(environment.storePath());
        environment.writeSettings({{"ServiceRootURL", service->rootUrl()},
                                   {"ServiceCAFile", service->caFile()},
                                   {"StorePassword", TestStore::kPassword},
                                   {"PublisherName", "Astrelin"}});
    }

    void startService(quint16 port) {
        OperatorService::Options account;
        account.user = QStringLiteral("partner");
        account.password = QStringLiteral("service-secret");
        account.quota = serviceQuota;
        account.port = port;
        account.certsDir = authority.path();
        service = std::make_unique<OperatorService>(account);
        validatedByService.clear();
    }

    // Ends the service, keeping the tickets it was asked to validate.
    void stopService() {
        requested += service->validatedTickets();
        service.reset();
    }

    // Sends one scan through the serial scanner and returns the outcome shown at its end.
    QString scan(DrivenValidator& validator, int peer, const QString& barcode) {
        // A pause longer than a burst's: the scan before is done with on the port's side too.
        QThread::msleep(2 * SerialScanner::kBurstPause.count());
        const QByteArray bytes = "A" + barcode.toLatin1() + "\r\n";
        EXPECT_EQ(::write(peer, bytes.constData(), bytes.size()), bytes.size());
        const std::optional<QString> outcome = validator.nextLine(QStringLiteral("completed "));
        if (!outcome)
            scanLost = true;
        return outcome.value_or(QStringLiteral("(no end of validation)"));
    }

    // The log lines written so far.
    QStringList logLines() const {
        QStringList lines;
        const QDir logs(environment.sharedDocuments() + QStringLiteral("/Astrelin/Tampileur/Logs"));
        for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(file.readAll())
                             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    }

    FakeDevices devices;
    TestEnvironment environment;
    SessionBus bus;
    QTemporaryDir authority;
    int serviceQuota = ticketsToScan() + 1000;
    std::unique_ptr<OperatorService> service;
    QStringList validatedByService; // by the service running now
    QStringList requested;          // by the services ended so far
    bool scanLost = false;          // a scan whose validation never ended
};

TEST_F(CounterDay, TenThousandTicketsInARow) {
    const int tickets = ticketsToScan();
    const quint32 seed =
        static_cast<quint32>(qEnvironmentVariableIsSet("TAMPILEUR_SOAK_SEED")
                                 ? qEnvironmentVariableIntValue("TAMPILEUR_SOAK_SEED")
                                 : QRandomGenerator::global()->generate());
    QRandomGenerator random(seed);
    std::printf("tickets %d, seed %u\n", tickets, seed);

    devices.addSerialPort({QStringLiteral("3-1"),
                           QStringLiteral("6666"),
                           QStringLiteral("7777"),
                           QStringLiteral("0000"),
                           {},
                           {},
                           {}},
                          kSerialPort, 8);
    DrivenValidator validator(bus, QStringLiteral(TAMPILEUR_DRIVEN), {},
                              devices.programEnvironment(QProcessEnvironment::systemEnvironment()));
    ASSERT_TRUE(validator.waitForLine("ready")) << validator.errors().constData();
    const int peer = devices.serialPeer(QStringLiteral("/dev/") + kSerialPort);
    ASSERT_GE(peer, 0);
    const quint16 port = service->port();

    const QString validated = lookOf(ValidationDisplay::Validated).text;
    const QString already = lookOf(ValidationDisplay::AlreadyValidated).text;
    const QString notRecognised = lookOf(ValidationDisplay::NotRecognised).text;
    const QString checkConnection = lookOf(ValidationDisplay::CheckConnection).text;
    // A service that does not answer shows "Veuillez vérifier votre connexion Internet" on a
    // machine without a connection (run in a network namespace of its own), else nothing.
    const bool connected = hasInternetConnection();

    QStringList wellFormedScanned; // while a service ran
    int malformedScans = 0, alreadyScans = 0, restartScans = 0, wrongOutcomes = 0,
        wipedOutcomes = 0;
    quint64 serial = 0;
    ProcessFigures atBaseline;
    qsizetype logLinesAtBaseline = 0;
    // Whether the scan ended with the expected outcome. The reset to the waiting text comes
    // 6 s after the first of a row of outcomes, whatever came since: an outcome shown just
    // before it is gone by the end of its validation, and is counted apart.
    const QString waiting = waitingLook().text;
    const auto expectOutcome = [&](const QString& barcode, const QString& outcome, bool matches) {
        if (matches)
            return true;
        if (outcome == waiting) {
            ++wipedOutcomes;
            return true;
        }
        if (++wrongOutcomes <= 10)
            ADD_FAILURE() << "scan " << barcode.toStdString() << ": " << outcome.toStdString();
        return false;
    };

    QElapsedTimer clock;
    clock.start();
    for (int index = 1; index <= tickets; ++index) {
        if (index == tickets / 3 || index == 2 * tickets / 3) {
            stopService();
            for (int k = 0; k < kScansPerRestart; ++k, ++restartScans) {
                const QString ticket = ticketNumber(++serial);
                const QString outcome = scan(validator, peer, ticket);
                // With a connection elsewhere nothing is shown: what was on screen stays.
                expectOutcome(ticket, outcome,
                              connected ? outcome != checkConnection : outcome == checkConnection);
            }
            startService(port);
        }

        const int roll = static_cast<int>(random.bounded(10));
        if (roll == 0) {
            const QString barcode = malformedBarcode(++serial, random);
            EXPECT_FALSE(IsValidTicket(barcode));
            ++malformedScans;
            const QString outcome = scan(validator, peer, barcode);
            expectOutcome(barcode, outcome, outcome == notRecognised);
        } else if (roll == 1 && !validatedByService.isEmpty()) {
            const QString ticket =
                validatedByService.at(random.bounded(static_cast<int>(validatedByService.size())));
            ++alreadyScans;
            wellFormedScanned.append(ticket);
            const QString outcome = scan(validator, peer, ticket);
            expectOutcome(ticket, outcome, outcome == already);
        } else {
            const QString ticket = ticketNumber(++serial);
            wellFormedScanned.append(ticket);
            const QString outcome = scan(validator, peer, ticket);
            if (expectOutcome(ticket, outcome, outcome == validated)) {
                validatedByService.append(ticket);
                --serviceQuota;
            }
        }
        if (scanLost || wrongOutcomes > 100)
            FAIL() << "a scan lost or too many wrong outcomes; stopped at ticket " << index;
        if (index == kBaselineTicket) {
            atBaseline = figuresOf(validator.pid());
            logLinesAtBaseline = logLines().size();
        }
        if (index % 1000 == 0) {
            std::printf("%d tickets, %.1f s\n", index, clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    const ProcessFigures atEnd = figuresOf(validator.pid());
    // Pool threads idle for a while and connections closed by the service go after a time.
    ProcessFigures settled = atEnd;
    QElapsedTimer settling;
    settling.start();
    while ((settled.threads > atBaseline.threads || settled.descriptors > atBaseline.descriptors) &&
           settling.elapsed() < kSettleMs) {
        QThread::msleep(500);
        settled = figuresOf(validator.pid());
    }
    stopService();
    const int storedQuota = TDBMain(environment.storePath(), TestStore::kPassword).SqlGetQuota();
    const QStringList log = logLines();

    std::printf("scans: %d tickets in %.1f s (%.1f tickets/s), %d more during restarts\n", tickets,
                seconds, tickets / seconds, restartScans);
    std::printf("  well-formed while the service ran: %lld (%d already validated), "
                "malformed: %d, wrong outcomes: %d, reset before the end of the validation: %d\n",
                static_cast<long long>(wellFormedScanned.size()), alreadyScans, malformedScans,
                wrongOutcomes, wipedOutcomes);
    std::printf("requests received: %lld; quota stored %d, service's %d\n",
                static_cast<long long>(requested.size()), storedQuota, serviceQuota);
    std::printf("RSS at ticket %d: %lld kB, at the end: %lld kB (%+lld kB)\n", kBaselineTicket,
                static_cast<long long>(atBaseline.rssKb), static_cast<long long>(atEnd.rssKb),
                static_cast<long long>(atEnd.rssKb - atBaseline.rssKb));
    std::printf("descriptors: %lld at ticket %d, %lld at the end, %lld settled\n",
                static_cast<long long>(atBaseline.descriptors), kBaselineTicket,
                static_cast<long long>(atEnd.descriptors),
                static_cast<long long>(settled.descriptors));
    std::printf("threads: %lld at ticket %d, %lld at the end, %lld settled\n",
                static_cast<long long>(atBaseline.threads), kBaselineTicket,
                static_cast<long long>(atEnd.threads), static_cast<long long>(settled.threads));
    std::printf("log: %lld lines (%lld at ticket %d)\n", static_cast<long long>(log.size()),
                static_cast<long long>(logLinesAtBaseline), kBaselineTicket);
    for (const QString& line : log)
        std::printf("  %s\n", line.toUtf8().constData());

    EXPECT_EQ(wrongOutcomes, 0);
    QStringList expectedRequests = wellFormedScanned;
    std::sort(expectedRequests.begin(), expectedRequests.end());
    std::sort(requested.begin(), requested.end());
    EXPECT_TRUE(requested == expectedRequests)
        << "requests received " << requested.size() << ", well-formed scanned "
        << expectedRequests.size();
    EXPECT_EQ(storedQuota, serviceQuota);
    EXPECT_LT(atEnd.rssKb - atBaseline.rssKb, kMaxRssGrowthKb);
    EXPECT_LE(settled.descriptors, atBaseline.descriptors);
    EXPECT_LE(settled.threads, atBaseline.threads);
    // The program writes its start-up lines (the port found, and what the port reported on
    // opening) and nothing per validation, not even for a service that does not answer.
    EXPECT_EQ(log.filter(QStringLiteral("Current port COM = /dev/") + kSerialPort).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.size(), logLinesAtBaseline) << log.join('\n').toStdString();

    bus.emitSignal(QString::fromLatin1(SessionBusNames::kPath),
                   QString::fromLatin1(SessionBusNames::kInterface),
                   QString::fromLatin1(SessionBusNames::kUpdateReady));
    EXPECT_TRUE(validator.waitForEnd());
    EXPECT_EQ(validator.exitCode(), 0) << validator.errors().constData();
}

} // namespace
