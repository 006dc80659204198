// The validator as installed, with scanners that exist only for the test (umockdev): the
// program finds them, reads them and validates what they send through its own code, as at the
// counter.
#include "tests/support/FakeDevices.h"
#include "tests/system/CounterInstallation.h"
#include "tests/system/DrivenValidator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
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

// The devices come first: once they exist, the programs the test starts (the stand-in service,
// the bus) no longer inherit the device tree's preload library.
struct WithFakeDevices {
    FakeDevices devices;
};

class ScannerProcessTest : public testing::Test,
                           protected WithFakeDevices,
                           protected CounterInstallation {
protected:
    std::unique_ptr<DrivenValidator> startValidator() {
        return std::make_unique<DrivenValidator>(
            bus, QStringLiteral(TAMPILEUR_DRIVEN), QStringList{},
            devices.programEnvironment(QProcessEnvironment::systemEnvironment()));
    }

    // The tickets of the validation requests the service received, one a line.
    std::string validatedTickets() {
        return service->validatedTickets().join(QLatin1Char('\n')).toStdString();
    }

    // Ends the validator as the updater does.
    void endValidator(DrivenValidator& validator) {
        sendUpdateReady();
        EXPECT_TRUE(validator.waitForEnd());
        EXPECT_EQ(validator.exitCode(), 0) << validator.errors().constData();
    }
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

TEST_F(ScannerProcessTest, AVersionFileThatCannotBeWrittenReleasesTheSerialScannerAndSaysSo) {
    devices.addSerialPort(kSerialScanner, kSerialPort, 7);
    // A folder where the file should be: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(environment.sharedDocuments() +
                              QStringLiteral("/Astrelin/Tampileur/version.txt")));
    const auto validator = startValidator();
    ASSERT_TRUE(validator->waitForLine("ready")) << validator->errors().constData();
    endValidator(*validator);

    const QString log = drivenValidatorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Current port COM = /dev/") + kSerialPort));
    EXPECT_TRUE(log.contains(QStringLiteral("[DEBUG   ] VersionFileError - ")));
    EXPECT_TRUE(log.contains(QStringLiteral(" ; le lecteur série /dev/%1 est libéré : il ne lit "
                                            "plus aucun ticket jusqu'au prochain démarrage - ")
                                 .arg(kSerialPort)))
        << log.toStdString();
}

TEST_F(ScannerProcessTest, AKeyboardScannersTicketIsValidatedOnce) {
    devices.addKeyboard(kKeyboardScanner, 8);
    devices.replayEvents(QStringLiteral("/dev/input/event8"), evemuTyping(kTicket, 1));
    const auto validator = startValidator();
    ASSERT_TRUE(validator->waitForLine("ready")) << validator->errors().constData();

    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated)
        << validator->lines().join('\n').toStdString();
    EXPECT_EQ(validatedTickets(), kTicket.toStdString());
    endValidator(*validator);
}

TEST_F(ScannerProcessTest, AKeyboardScannerPluggedInAgainIsNotCapturedAgain) {
    const QString scanner = devices.addKeyboard(kKeyboardScanner, 9);
    devices.replayEvents(QStringLiteral("/dev/input/event9"), evemuTyping(kTicket, 1));
    const auto validator = startValidator();
    ASSERT_TRUE(validator->waitForLine("ready")) << validator->errors().constData();
    // Captured at start-up: its ticket is validated.
    ASSERT_EQ(validator->nextLine(QStringLiteral("completed ")), kValidated);

    devices.unplug(scanner);
    devices.replugKeyboard(kKeyboardScanner, 10, evemuTyping(QStringLiteral("d2345670 9abcdef5x")));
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
