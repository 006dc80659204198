// The main window on a machine without a network connection: run inside a network namespace
// with only loopback (unshare -n) by offline_window_test, it does what its argument says and
// prints what the window showed, one fact a line. With a fault named after the scenario, the
// window talks to the stand-in service on loopback, which answers so.
//   offline_window validate | refresh | connection-test [reset | huge | nested]
#include "app/TGradient.h"
#include "app/uFormMain.h"
#include "tests/gui/WindowTesting.h"
#include "tests/support/OperatorService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/uDBMain.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Writes UTF-8 whatever the locale, and puts adds the line break. The test compares this output
// byte for byte.
void say(const QString& line) {
    std::puts(line.toUtf8().constData());
}

// The service's faulty answer of that name.
std::optional<CannedAnswer> faultyAnswer(const QString& fault) {
    // A well-formed answer to start from: "reset" keeps this body, the other two faults replace
    // it.
    CannedAnswer answer;
    answer.body = R"({"status":"ok","quota":5})";
    if (fault == QLatin1String("reset")) {
        answer.resetAfter = 10;
    } else if (fault == QLatin1String("huge")) {
        // The body opens an array and does not close it; the stream length is 104,857,600.
        answer.body = "[1,";
        answer.streamLength = 100 * 1024 * 1024;
    } else if (fault == QLatin1String("nested")) {
        // The brackets balance, so the JSON is well formed and only its depth of 100,000 arrays is
        // unusual.
        answer.body = R"({"status":"ok","quota":5,"detail":)" + QByteArray("[").repeated(100000) +
                      QByteArray("]").repeated(100000) + "}";
    } else {
        // An unknown name ends the program with code 3 instead of running the scenario without a
        // fault.
        return std::nullopt;
    }
    return answer;
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which is when Qt picks its platform.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString fault = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    // Environment, store and service are declared before the window, so they are destroyed after
    // it. The store file must be written before TDBMain opens it.
    TestEnvironment environment;
    TestStore::write(environment.storePath());
    TDBMain store(environment.storePath(), TestStore::kPassword);
    ValidatorSettings settings;
    settings.serviceRootUrl = QStringLiteral("https://127.0.0.1:9");
    settings.storePassword = TestStore::kPassword;
    settings.publisherName = QStringLiteral("Astrelin");
    settings.sharedDocumentsFolder = environment.sharedDocuments();
    std::unique_ptr<OperatorService> service;
    // Without a fault there is no service and the address above stays. With one, the answer is
    // queued and the address and CA file are set before the window is made from the settings.
    if (!fault.isEmpty()) {
        const std::optional<CannedAnswer> answer = faultyAnswer(fault);
        if (!answer)
            return 3;
        service = std::make_unique<OperatorService>();
        service->queueAnswer(*answer);
        settings.serviceRootUrl = service->rootUrl();
        settings.serviceCaFile = service->caFile();
    }
    TFormMain window(settings, store);
    window.show();
    auto* outcome = window.findChild<QLabel*>(QStringLiteral("LabelInfoMessage"));
    auto* quota = window.findChild<QLabel*>(QStringLiteral("LabelQuotas"));
    auto* button = window.findChild<QToolButton*>(QStringLiteral("btnGetQuotas"));

    if (scenario == QLatin1String("validate")) {
        window.Validate(ticketNumber(1));
        // Validate() returns before the outcome is known. Exit code 2 means the wait ran out, as
        // opposed to 3 for an unknown scenario or fault.
        if (!waitUntil([&] { return !window.isValidating(); }))
            return 2;
        say(QStringLiteral("outcome ") + outcome->text());
        const QColor text = outcome->palette().color(QPalette::WindowText);
        say(QStringLiteral("text colour ") + text.name());
        const auto* gradient = window.findChild<TGradient*>(QStringLiteral("Gradient1"));
        say(QStringLiteral("gradient %1 %2").arg(gradient->ColorBegin()).arg(gradient->ColorEnd()));
    } else if (scenario == QLatin1String("refresh")) {
        button->click();
        // Takes the button being enabled again as the end of the refresh. This relies on the click
        // disabling it at once; otherwise the wait would be over before the answer.
        if (!waitUntil([&] { return button->isEnabled(); }))
            return 2;
        say(QStringLiteral("quota ") + quota->text());
        say(QStringLiteral("stored ") + QString::number(store.SqlGetQuota()));
    } else if (scenario == QLatin1String("connection-test")) {
        // Has to exist before the command is triggered, and the boxes are printed as soon as
        // trigger() returns.
        MessageBoxes boxes;
        window.popupMenu()
            ->findChild<QAction*>(QStringLiteral("esterlaconnexionInternet1"))
            ->trigger();
        for (const SeenBox& box : boxes.seen())
            say(QStringLiteral("box %1|%2|%3").arg(box.title, box.text, box.buttons.join(u',')));
    } else {
        return 3;
    }
    return 0;
}
