#include "common/AsyncLogWriter.h"
#include "common/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <thread>
#include <vector>

namespace {

const QString kTag = QStringLiteral("tampileur");
constexpr const char* kMessage = "Current port COM = /dev/ttyACM0";

// What one Log().Debug costs the thread that calls it (time, thread id, text conversion,
// queueing). Runs stay well below the writer's queue capacity (LogWriterLimits, 1024 entries),
// so the writer thread's pace does not show here.
constexpr int kCallsPerThread = 500;
std::unique_ptr<LogSession> callSession;
QTemporaryDir* callFolder = nullptr;

void startCallSession(const benchmark::State&) {
    callFolder = new QTemporaryDir;
    callSession = std::make_unique<LogSession>(callFolder->path() + QStringLiteral("/Logs"), kTag);
}

void endCallSession(const benchmark::State&) {
    callSession.reset();
    delete callFolder;
    callFolder = nullptr;
}

void BM_LogDebugCall(benchmark::State& state) {
    const QString message = QString::fromLatin1(kMessage);
    for (auto _ : state)
        Log().Debug(message, kTag);
}
BENCHMARK(BM_LogDebugCall)
    ->Iterations(kCallsPerThread)
    ->Setup(startCallSession)
    ->Teardown(endCallSession);
BENCHMARK(BM_LogDebugCall)
    ->Iterations(kCallsPerThread)
    ->Threads(2)
    ->Setup(startCallSession)
    ->Teardown(endCallSession);

// The writer's pace end to end: kLines lines handed over by one or more threads, timed until
// the last of them is in the files, against a stock spdlog asynchronous logger (same queue
// capacity, one worker thread, blocking when full) with its basic file sink and the same line
// layout. Every run counts the lines in the files.
constexpr int kLines = 60000; // about 6 MB of lines: the log writer rotates once
const std::size_t kQueueCapacity = LogWriterLimits{}.queueCapacity;

// Calls `log` kLines times, shared between `threads` threads.
void handOver(int threads, const std::function<void()>& log) {
    std::vector<std::thread> writers;
    for (int thread = 0; thread < threads; ++thread) {
        writers.emplace_back([&log, threads] {
            for (int line = 0; line < kLines / threads; ++line)
                log();
        });
    }
    for (std::thread& writer : writers)
        writer.join();
}

// Lines in every file of `folder` that hold the message.
int linesWritten(const QString& folder) {
    int lines = 0;
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            lines += static_cast<int>(file.readAll().count(kMessage));
    }
    return lines;
}

// Times `run` (hand everything over, then wait until it is written) and checks the files.
void timeRuns(benchmark::State& state, const std::function<void(const QString& folder)>& run) {
    for (auto _ : state) {
        const QTemporaryDir folder;
        const auto start = std::chrono::steady_clock::now();
        run(folder.path());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        const int written = linesWritten(folder.path());
        if (written != kLines) {
            state.SkipWithError(
                QStringLiteral("%1 lines written of %2").arg(written).arg(kLines).toUtf8());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_LogWriterLines(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const QString message = QString::fromLatin1(kMessage);
    timeRuns(state, [&](const QString& folder) {
        const LogSession session(folder, QStringLiteral("tampileur"));
        handOver(threads, [&] { Log().Debug(message, kTag); });
        // Ending the session waits until every line is written.
    });
}
BENCHMARK(BM_LogWriterLines)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StockSpdlogLines(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    timeRuns(state, [&](const QString& folder) {
        auto pool = std::make_shared<spdlog::details::thread_pool>(kQueueCapacity, 1);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
            QFile::encodeName(folder + QStringLiteral("/spdlog.log")).toStdString());
        auto logger = std::make_shared<spdlog::async_logger>("tampileur", sink, pool,
                                                             spdlog::async_overflow_policy::block);
        logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%Y-%m-%d %H:%M:%S:%e  [TID %10t][%-8l] %v [%n]", spdlog::pattern_time_type::local,
            "\r\n"));
        logger->set_level(spdlog::level::trace);
        handOver(threads, [&] { logger->debug(kMessage); });
        // Releasing the pool last waits until its thread has handled every line; the sink,
        // and with it the file, goes with the logger after the last one.
        sink.reset();
        logger.reset();
        pool.reset();
    });
}
BENCHMARK(BM_StockSpdlogLines)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
