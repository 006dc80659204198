#include "Log.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Runs stay well below the writer's queue capacity (8192 entries), so the figure is what one
// Log().Debug costs the thread that calls it (time, thread id, text conversion, queueing)
// rather than the writer thread's pace.
constexpr int kCallsPerThread = 2000;

void BM_LogDebugCall(benchmark::State& state) {
    const QString message = QStringLiteral("Current port COM = /dev/ttyACM0");
    const QString tag = QStringLiteral("tampileur");
    for (auto _ : state)
        Log().Debug(message, tag);
}
BENCHMARK(BM_LogDebugCall)->Iterations(kCallsPerThread);
BENCHMARK(BM_LogDebugCall)->Iterations(kCallsPerThread)->Threads(2);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    const LogSession session(folder.path() + QStringLiteral("/Logs"), QStringLiteral("tampileur"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
