#include "validation/store/StoreCreation.h"
#include "validation/store/uDBMain.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("k7m2p9x4q");

// A store like an installed one, in a folder of its own for the run.
class BenchmarkStore {
public:
    BenchmarkStore() {
        ConfigRow config{QStringLiteral("356938035643809"),
                         QStringLiteral("partner"),
                         QStringLiteral("service-secret"),
                         7,
                         12,
                         3,
                         1};
        createStore(path(), kPassword, StoreContent{config, 12}, ExistingStore::Replace);
    }
    QString path() const { return folder_.path() + QStringLiteral("/assets/tampileur.db"); }

private:
    QTemporaryDir folder_;
};

// What start-up pays: key derivation, reading, decrypting and checking the file.
void BM_OpenStore(benchmark::State& state) {
    const BenchmarkStore store;
    for (auto _ : state) {
        TDBMain opened(store.path(), kPassword);
        benchmark::DoNotOptimize(&opened);
    }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

// Each read decrypts the file anew into a private in-memory database.
void BM_ReadQuota(benchmark::State& state) {
    const BenchmarkStore store;
    TDBMain opened(store.path(), kPassword);
    for (auto _ : state)
        benchmark::DoNotOptimize(opened.SqlGetQuota());
}
BENCHMARK(BM_ReadQuota)->Unit(benchmark::kMicrosecond);

// A write also encrypts the new image and replaces the file durably (fsync).
void BM_UpdateQuota(benchmark::State& state) {
    const BenchmarkStore store;
    TDBMain opened(store.path(), kPassword);
    int quota = 0;
    for (auto _ : state)
        opened.SqlUpdateQuota(++quota);
}
BENCHMARK(BM_UpdateQuota)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
