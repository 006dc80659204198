// A 100 MB update downloaded on loopback by the update engine (reads of 1025 bytes with one
// OnDownload each, written, digested with BLAKE2b-512 and made durable on the writer's thread
// as it streams, then its minisign signature fetched and checked) next to the curl program
// fetching the same file, in one run, against the stand-in update server on port 443. The
// program puts itself in a network namespace of its own first (it needs root), so that port is
// free and nobody else's.

#include "tests/support/MinisignKeys.h"
#include "tests/support/UpdateServer.h"
#include "updater/engine/uWebUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <net/if.h>
#include <sched.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kFileSize = 100LL * 1024 * 1024;
const QByteArray kFilePath = "/files/update-100mb.bin";
const QString kUser = QStringLiteral("update");
const QString kPassword = QStringLiteral("update-secret");

// A network namespace with only the loopback interface, up.
bool enterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0)
        return false;
    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketFd < 0)
        return false;
    ifreq request{};
    std::snprintf(request.ifr_name, IFNAMSIZ, "lo");
    const bool up = ioctl(socketFd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(socketFd, SIOCSIFFLAGS, &request) == 0);
    close(socketFd);
    return up;
}

// Each download, the engine's and curl's, goes into an empty folder as an update's does: freeing
// the previous one's 100 MB is not part of either.
void removeDownloads(const QString& folder) {
    const QDir downloads(folder);
    for (const QString& name : downloads.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(downloads.filePath(name));
}

class Bench {
public:
    static Bench& instance() {
        static Bench bench;
        return bench;
    }

    UpdateServer& server() { return server_; }
    QString target() const { return target_.path(); }
    QString publicKey() const { return keys_.publicKey(); }

private:
    Bench() {
        const QString source = files_.filePath(QStringLiteral("update.bin"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the update file");
        const QByteArray block(1024 * 1024, 'u');
        for (qint64 written = 0; written < kFileSize; written += block.size())
            file.write(block);
        file.close();
        Publication page;
        page.body = infoPage({{"mxProduct", "Tampileur"},
                              {"mxVersion", "1.0.9"},
                              {"mxDownload", kFilePath},
                              {"mxClientSideName", "update.bin"}});
        server_.publish("/softupdate/webupdate.htm", page);
        Publication download;
        download.file = source;
        download.contentType = "application/octet-stream";
        server_.publish(kFilePath, download);
        Publication signature;
        signature.body =
            keys_.sign(source, QStringLiteral("product=Tampileur version=1.0.9 file=update.bin"));
        signature.contentType = "application/octet-stream";
        server_.publish(kFilePath + ".minisig", signature);
    }

    UpdateServer server_;
    MinisignKeys keys_;
    QTemporaryDir files_;
    QTemporaryDir target_;
};

void BM_EngineDownload(benchmark::State& state) {
    Bench& bench = Bench::instance();
    TWebUpdate engine;
    engine.ProductInfo.setURL(QStringLiteral("localhost/softupdate/webupdate.htm"));
    engine.ProductInfo.Version = QStringLiteral("1.0.8.0");
    engine.HTTPPort = 443;
    engine.TargetFolder = bench.target();
    engine.updateCredential = {kUser, kPassword};
    engine.credentialAddresses = {engine.ProductInfo.URL()};
    engine.updatePublicKey = MinisignPublicKey::parse(bench.publicKey());
    engine.updateCaFile = bench.server().caFile();
    engine.processMessages = [] {
        QCoreApplication::processEvents();
    };
    engine.OnBeforeShowInfo = [](bool& ShowInfo, bool&) {
        ShowInfo = false;
    };
    engine.OnClientFileExists = [](QString&, bool& Overwrite) {
        Overwrite = true;
    };
    for (auto _ : state) {
        if (!engine.CheckForAnUpdate())
            state.SkipWithError("the engine did not download and verify the update");
        state.PauseTiming();
        removeDownloads(bench.target());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_EngineDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The curl program fetching the file, then, with `durable`, coreutils' sync making it durable
// as the engine makes its file before giving it its name.
void curlProgramDownload(benchmark::State& state, bool durable) {
    Bench& bench = Bench::instance();
    const QString output = bench.target() + QStringLiteral("/curl.bin");
    const QStringList arguments{QStringLiteral("--silent"),
                                QStringLiteral("--fail"),
                                QStringLiteral("--http1.0"),
                                QStringLiteral("--cacert"),
                                bench.server().caFile(),
                                QStringLiteral("--user"),
                                kUser + QLatin1Char(':') + kPassword,
                                QStringLiteral("--output"),
                                output,
                                QStringLiteral("https://localhost") +
                                    QString::fromLatin1(kFilePath)};
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), arguments);
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
            state.SkipWithError("curl did not download the file");
        if (durable &&
            QProcess::execute(QStringLiteral("sync"), {QStringLiteral("--data"), output}) != 0)
            state.SkipWithError("sync did not make the file durable");
        state.PauseTiming();
        removeDownloads(bench.target());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_CurlProgramDownload(benchmark::State& state) {
    curlProgramDownload(state, false);
}
BENCHMARK(BM_CurlProgramDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlProgramDownloadThenSync(benchmark::State& state) {
    curlProgramDownload(state, true);
}
BENCHMARK(BM_CurlProgramDownloadThenSync)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Prints the runs as usual and, at the end, the engine's time over curl's, and over curl's with
// the file made durable.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const double perIteration = run.GetAdjustedRealTime();
            if (run.benchmark_name().find("BM_EngineDownload") == 0)
                engine_ = perIteration;
            else if (run.benchmark_name().find("BM_CurlProgramDownloadThenSync") == 0)
                durableCurl_ = perIteration;
            else if (run.benchmark_name().find("BM_CurlProgramDownload") == 0)
                curl_ = perIteration;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (engine_ > 0 && curl_ > 0)
            std::printf("engine time / curl time: %.2f\n", engine_ / curl_);
        if (engine_ > 0 && durableCurl_ > 0)
            std::printf("engine time / curl then sync time: %.2f\n", engine_ / durableCurl_);
    }

private:
    double engine_ = 0;
    double curl_ = 0;
    double durableCurl_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (!enterPrivateNetwork()) {
        std::fprintf(stderr,
                     "download_benchmark: needs root to make a network namespace of its own "
                     "(the engine uses port 443 for TLS)\n");
        return 1;
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
