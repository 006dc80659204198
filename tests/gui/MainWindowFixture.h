#pragma once

// The fixture of the main window tests: a real store, the stand-in service, the window shown.

#include "app/TGradient.h"
#include "app/uFormMain.h"
#include "capture/BarcodeEvents.h"
#include "tests/gui/WindowTesting.h"
#include "tests/support/OperatorService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestStore.h"
#include "validation/store/uDBMain.h"

#include <QDate>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

// Counts the validations the window completed: each shows the progress dialog and hides it
// in its completion step.
class CompletionCounter : public QObject {
public:
    explicit CompletionCounter(QWidget* dialog) { dialog->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// The main window on a real store (TestStore's example content: quota 12) against the
// stand-in service (quota 25), shown as at start-up.
class MainWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { service_ = new OperatorService(partnerAccount()); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    void SetUp() override { open(TestStore::exampleContent()); }
    void TearDown() override { window.reset(); }

    void open(const StoreContent& content) {
        window.reset();
        store.reset();
        TestStore::write(environment.storePath(), content);
        store = std::make_unique<TDBMain>(environment.storePath(), TestStore::kPassword);
        settings.serviceRootUrl = service().rootUrl();
        settings.serviceCaFile = service().caFile();
        settings.storePassword = TestStore::kPassword;
        settings.publisherName = QStringLiteral("Astrelin");
        settings.sharedDocumentsFolder = environment.sharedDocuments();
        window = std::make_unique<TFormMain>(settings, *store);
        window->show();
        completions = std::make_unique<CompletionCounter>(dialog());
    }

    static OperatorService& service() { return *service_; }

    template <typename T> T* child(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLabel* label(const char* name) const { return child<QLabel>(name); }
    QWidget* dialog() const { return child<QWidget>("JvProgressDialogValidate"); }
    TGradient* gradient() const { return child<TGradient>("Gradient1"); }
    QString outcomeText() const { return label("LabelInfoMessage")->text(); }
    QString quotaText() const { return label("LabelQuotas")->text(); }
    TColor outcomeTextColour() const {
        const QColor colour = label("LabelInfoMessage")->palette().color(QPalette::WindowText);
        return colour.red() | colour.green() << 8 | colour.blue() << 16;
    }

    // Posts barcodes as a scanner does and waits for the validations they start to complete.
    void scan(const QStringList& barcodes, int expectedCompletions = 1) {
        const int before = completions->count();
        for (const QString& barcode : barcodes)
            postBarcode(barcode);
        ASSERT_TRUE(
            waitUntil([&] { return completions->count() >= before + expectedCompletions; }));
        // Whatever else the barcodes would start has had its chance to run.
        runEventsFor(200);
        EXPECT_EQ(completions->count(), before + expectedCompletions);
        EXPECT_FALSE(window->isValidating());
    }

    qsizetype requestsSoFar() const { return service().receivedRequests().size(); }

    static inline OperatorService* service_ = nullptr;
    TestEnvironment environment;
    std::unique_ptr<TDBMain> store;
    ValidatorSettings settings;
    std::unique_ptr<TFormMain> window;
    std::unique_ptr<CompletionCounter> completions;
    int nextTicket_ = 0;
    QString freshTicket() {
        return ticketNumber(QDate::currentDate().dayOfYear() * 1000 + ++nextTicket_);
    }
};
