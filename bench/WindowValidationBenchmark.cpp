// What a shop feels: a barcode posted into the running main window until its outcome is
// painted, against the web-service client's own Validate call to the same stand-in service in
// the same run. The difference is the window's own share: the hand-off queue, the task's start,
// the format test, reading the answer, storing the quota, the display and its painting. The
// store's part of it (the quota written to the disk durably, then read back for the display) is
// measured beside, since it is bound by how fast the disk makes a write durable.
#include "app/uFormMain.h"
#include "capture/BarcodeEvents.h"
#include "tests/support/OperatorService.h"
#include "validation/service/uTampileur.h"
#include "validation/store/StoreCreation.h"
#include "validation/store/uDBMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("k7m2p9x4q");
const QString kValidated = QStringLiteral("Le ticket a été validé avec succés");

// The service, the store and the window of one run, shared by both benchmarks.
struct BenchmarkRun {
    std::unique_ptr<OperatorService> service;
    QTemporaryDir folder;
    std::unique_ptr<TDBMain> store;
    std::unique_ptr<TFormMain> window;
    int tickets = 0;

    BenchmarkRun() {
        OperatorService::Options account;
        account.user = QStringLiteral("partner");
        account.password = QStringLiteral("service-secret");
        account.quota = 100000000;
        service = std::make_unique<OperatorService>(account);
        const QString path =
            folder.path() + QStringLiteral("/Astrelin/Tampileur/assets/tampileur.db");
        ConfigRow config{QStringLiteral("356938035643809"),
                         QStringLiteral("partner"),
                         QStringLiteral("service-secret"),
                         7,
                         12,
                         3,
                         1};
        createStore(path, kPassword, StoreContent{config, 12}, ExistingStore::Replace);
        store = std::make_unique<TDBMain>(path, kPassword);
        ValidatorSettings settings;
        settings.serviceRootUrl = service->rootUrl();
        settings.serviceCaFile = service->caFile();
        settings.storePassword = kPassword;
        settings.publisherName = QStringLiteral("Astrelin");
        settings.sharedDocumentsFolder = folder.path();
        window = std::make_unique<TFormMain>(settings, *store);
        window->show();
    }

    // A ticket the service has not seen yet.
    QString nextTicket() {
        return QStringLiteral("a1234560+0") +
               QStringLiteral("%1").arg(++tickets, 7, 10, QLatin1Char('0')) + QStringLiteral("x");
    }
};

BenchmarkRun& benchmarkRun() {
    static BenchmarkRun instance;
    return instance;
}

// Notes when the outcome label is painted with a given text.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QLabel* label)
        : label_(label) {
        label_->installEventFilter(this);
    }
    void expect(const QString& text) {
        text_ = text;
        painted_ = false;
    }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && label_->text() == text_)
            painted_ = true;
        return false;
    }

private:
    QLabel* label_;
    QString text_;
    bool painted_ = false;
};

void runEventsUntil(const std::function<bool()>& done) {
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Posts a fresh barcode into the running window and returns the seconds until its outcome is
// painted; the waiting look is brought back and painted first, and the completion step runs
// after, both outside the measured time.
class WindowPath {
public:
    explicit WindowPath(BenchmarkRun& run)
        : run_(run)
        , label_(run.window->findChild<QLabel*>(QStringLiteral("LabelInfoMessage")))
        , reset_(run.window->findChild<QTimer*>(QStringLiteral("TimerGradientStop")))
        , watch_(label_) {}

    double validate() {
        watch_.expect(QStringLiteral("En attente d'un ticket"));
        reset_->setInterval(0);
        reset_->start();
        runEventsUntil([&] { return !reset_->isActive() && watch_.painted(); });
        const QString ticket = run_.nextTicket();
        watch_.expect(kValidated);

        QElapsedTimer clock;
        clock.start();
        postBarcode(ticket);
        runEventsUntil([&] { return watch_.painted(); });
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        runEventsUntil([&] { return !run_.window->isValidating(); });
        return seconds;
    }

private:
    BenchmarkRun& run_;
    QLabel* label_;
    QTimer* reset_;
    PaintWatch watch_;
};

// The client's own call, as the validation task makes it.
class ClientPath {
public:
    explicit ClientPath(BenchmarkRun& run)
        : run_(run)
        , client_(QStringLiteral("partner"), QStringLiteral("service-secret"), *run.store,
                  endpointOf(run)) {}

    double validate() {
        const QString ticket = run_.nextTicket();
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(client_.Validate(ticket));
        return static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }

private:
    static ServiceEndpoint endpointOf(const BenchmarkRun& run) {
        ServiceEndpoint endpoint;
        endpoint.rootUrl = run.service->rootUrl();
        endpoint.extraCaFile = run.service->caFile();
        return endpoint;
    }

    BenchmarkRun& run_;
    TTampileur client_;
};

// The store's work in one validation: the quota stored (on the disk when it returns), then read
// back for the quota label.
class StorePath {
public:
    explicit StorePath(BenchmarkRun& run)
        : store_(*run.store) {}

    double validate() {
        QElapsedTimer clock;
        clock.start();
        store_.SqlUpdateQuota(++quota_);
        benchmark::DoNotOptimize(store_.SqlGetQuota());
        return static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }

private:
    TDBMain& store_;
    int quota_ = 1000;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_BarcodeToPaintedOutcome(benchmark::State& state) {
    WindowPath window(benchmarkRun());
    std::vector<double> samples;
    for (auto _ : state) {
        samples.push_back(window.validate());
        state.SetIterationTime(samples.back());
    }
    state.counters["median_ms"] = median(samples) * 1000;
}
BENCHMARK(BM_BarcodeToPaintedOutcome)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_ClientValidate(benchmark::State& state) {
    ClientPath client(benchmarkRun());
    std::vector<double> samples;
    for (auto _ : state) {
        samples.push_back(client.validate());
        state.SetIterationTime(samples.back());
    }
    state.counters["median_ms"] = median(samples) * 1000;
}
BENCHMARK(BM_ClientValidate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

// The paths one after the other in each iteration, so that the service's and the machine's
// drift hits them alike: the window's share is the median of the differences, and the part of
// it that is not the store's the median of the differences less the store's work.
void BM_WindowShare(benchmark::State& state) {
    WindowPath window(benchmarkRun());
    ClientPath client(benchmarkRun());
    StorePath store(benchmarkRun());
    std::vector<double> windowTimes, clientTimes, storeTimes, shares, sharesBesideStore;
    for (auto _ : state) {
        windowTimes.push_back(window.validate());
        clientTimes.push_back(client.validate());
        storeTimes.push_back(store.validate());
        shares.push_back(windowTimes.back() - clientTimes.back());
        sharesBesideStore.push_back(shares.back() - storeTimes.back());
        state.SetIterationTime(windowTimes.back());
    }
    state.counters["window_median_ms"] = median(windowTimes) * 1000;
    state.counters["client_median_ms"] = median(clientTimes) * 1000;
    state.counters["share_median_ms"] = median(shares) * 1000;
    state.counters["store_median_ms"] = median(storeTimes) * 1000;
    state.counters["share_beside_store_median_ms"] = median(sharesBesideStore) * 1000;
}
BENCHMARK(BM_WindowShare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(15);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchmarkRun().window.reset();
    return 0;
}
