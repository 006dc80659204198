// The validator as installed, with scanners that exist only for the test (umockdev): the
// program finds them, reads them and validates what they send through its own code, as at the
// counter.
#include "DrivenValidator.h"
#include "FakeDevices.h"
#include "OperatorService.h"
#include "SessionBus.h"
#include "TestEnvironment.h"
#include "TestStore.h"
#include "UpdateReadySignal.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// Typed by the keyboard scanner: lower-case letters, digits and a blank only, so that the same
// keys give it in any Latin keymap the session may have.
const QString kTicket = QStringLiteral("c2345670 9abcdef5x");
const QString kValidated = QStringLiteral("Le ticket a été validé avec succés");

// "USB\VID_6666&PID_7777&REV_0000" and "\\?\HID#VID_2010&PID_7638", the first entries of the
// catalogue. The serial port's name is one no other test uses: Qt takes a lock file per port
// name in the system's lock folder.
const FakeDevices::UsbDevice kSerialScanner{QStringLiteral("2-1"),
                                            QStringLiteral("6666"),
                                            QStringLiteral("7777"),
                                            QStringLiteral("0000"),
                                            {},
                                            {},
                                            {}};
const FakeDevices::UsbDevice kKeyboardScanner{QStringLiteral("2-2"),
                                              QStringLiteral("2010"),
                                              QStringLiteral("7638"),
                                              QStringLiteral("0100"),
                                              {},
                                              QStringLiteral("Barcode Scanner"),
                                              QStringLiteral("ACME")};
const QString kSerialPort = QStringLiteral("ttyACM7");

// The key events of a scan in evemu's form, starting `start` seconds after the node is opened:
// each key pressed and released with the reports a keyboard sends, then Enter.
QByteArray typed(const QString& text, double start) {
    static const std::map<QChar, int> keys = {
        {u'0', KEY_0}, {u'1', KEY_1}, {u'2', KEY_2},     {u'3', KEY_3},     {u'4', KEY_4},
        {u'5', KEY_5}, {u'6', KEY_6}, {u'7', KEY_7},     {u'8', KEY_8},     {u'9', KEY_9},
        {u'a', KEY_A}, {u'b', KEY_B}, {u'c', KEY_C},     {u'd', KEY_D},     {u'e', KEY_E},
        {u'f', KEY_F}, {u'x', KEY_X}, {u' ', KEY_SPACE}, {u'\r', KEY_ENTER}};
    QByteArray events;
    double time = start;
    const auto event = [&](int type, int code, int value) {
        events += QStringLiteral("E: %1 %2 %3 %4\n")
                      .arg(time, 0, 'f', 6)
                      .arg(type, 4, 16, QLatin1Char('0'))
                      .arg(code, 4, 16, QLatin1Char('0'))
                      .arg(value, 4, 16, QLatin1Char('0'))
                      .toLatin1();
    };
    for (const QChar character : text + QLatin1Char('\r')) {
        for (const int value : {1, 0}) {
            event(EV_KEY, keys.at(character), value);
            event(EV_SYN, SYN_REPORT, 0);
            time += 0.002;
        }
    }
    return events;
}

class ScannerProcessTest : public testing::Test {
protected:
    void SetUp() override {
        OperatorService::Options account;
        account.user = QStringLiteral("partner");
        account.password = QStringLiteral("service-secret");
        service = std::make_unique<OperatorService>(account);
        TestStore::write(environment.storePath());
        environment.writeSettings({{"ServiceRootURL", service->rootUrl()},
                                   {"ServiceCAFile", service->caFile()},
                                   {"StorePassword", TestStore::kPassword},
                                   {"PublisherName", "Astrelin"}});
    }

    std::unique_ptr<DrivenValidator> startValidator() {
        return std::make_unique<DrivenValidator>(
            bus, QStringLiteral(TAMPILEUR_DRIVEN), QStringList{},
            devices.programEnvironment(QProcessEnvironment::systemEnvironment()));
    }

    // The tickets of the validation requests the service received, one a line.
    std::string validatedTickets() {
        QStringList tickets;
        for (const ReceivedRequest& request : service->receivedRequests()) {
            const QByteArray target = request.requestLine.split(' ').value(1);
            if (!target.startsWith("/v1/api/tickets/validate?"))
                continue;
            QByteArray query = target.mid(target.indexOf('?') + 1);
            tickets.append(QUrlQuery(QString::fromLatin1(query.replace('+', "%20")))
                               .queryItemValue(QStringLiteral("ticket_id"), QUrl::FullyDecoded));
        }
        return tickets.join(QLatin1Char('\n')).toStdString();
    }

    // Ends the validator as the updater does.
    void endValidator(DrivenValidator& validator) {
        bus.emitSignal(QString::fromLatin1(UpdateReadySignal::kPath),
                       QString::fromLatin1(UpdateReadySignal::kInterface),
                       QString::fromLatin1(UpdateReadySignal::kMember));
        EXPECT_TRUE(validator.waitForEnd());
        EXPECT_EQ(validator.exitCode(), 0) << validator.errors().constData();
    }

    FakeDevices devices;
    TestEnvironment environment;
    SessionBus bus;
    std::unique_ptr<OperatorService> service;
};

TEST_F(ScannerProcessTest, ASerialScannersTicketIsValidatedOnce) {
    devices.addSerialPort(kSerialScanner, kSerialPort, 7);
    const auto validator = startValidator();
    ASSERT_TRUE(validator->waitForLine("ready")) << validator->errors().constData();

    const int peer = devices.serialPeer(QStringLiteral("/dev/") + kSerialPort);
    ASSERT_GE(peer, 0);
    const QByteArray scan = "A" + kTicket.toLatin1() + "\r\n";
    ASSERT_EQ(::write(peer, scan.constData(), scan.size()), scan.size());
    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated)
        << validator->lines().join('\n').toStdString();
    EXPECT_TRUE(validator->waitForLine("quota 24"));
    EXPECT_EQ(validatedTickets(), kTicket.toStdString());
    endValidator(*validator);
}

TEST_F(ScannerProcessTest, AKeyboardScannersTicketIsValidatedOnce) {
    devices.addKeyboard(kKeyboardScanner, 8);
    devices.replayEvents(QStringLiteral("/dev/input/event8"), typed(kTicket, 1));
    const auto validator = startValidator();
    ASSERT_TRUE(validator->waitForLine("ready")) << validator->errors().constData();

    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated)
        << validator->lines().join('\n').toStdString();
    EXPECT_EQ(validatedTickets(), kTicket.toStdString());
    endValidator(*validator);
}

TEST_F(ScannerProcessTest, AKeyboardScannerPluggedInAgainIsNotCapturedAgain) {
    const QString scanner = devices.addKeyboard(kKeyboardScanner, 9);
    devices.replayEvents(QStringLiteral("/dev/input/event9"), typed(kTicket, 1));
    const auto validator = startValidator();
    ASSERT_TRUE(validator->waitForLine("ready")) << validator->errors().constData();
    // Captured at start-up: its ticket is validated.
    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated);

    devices.unplug(scanner);
    devices.replugKeyboard(kKeyboardScanner, 10, typed(QStringLiteral("d2345670 9abcdef5x"), 0));
    // Were it captured again, its node would be opened and the scan typed within a second. The
    // outcome on screen goes back to the waiting text 6 s after it was shown, well after that.
    std::optional<QString> outcome;
    do
        outcome = validator->nextLine(QStringLiteral("outcome "));
    while (outcome && *outcome != QStringLiteral("En attente d'un ticket"));
    ASSERT_TRUE(outcome.has_value());
    // A ticket handed over after the replug shows the program took everything before it.
    validator->say("scan e2345670 9abcdef5x");
    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated);
    QThread::sleep(1);
    EXPECT_EQ(validatedTickets(), kTicket.toStdString() + "\ne2345670 9abcdef5x");
    endValidator(*validator);
}

} // namespace
