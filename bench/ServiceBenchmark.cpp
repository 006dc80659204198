// One validation by the web-service client against the stand-in operator service, next to the
// same POST made by plain libcurl on a fresh handle, in one run. Time is wall-clock time per
// call, CPU is this process's CPU time per call (the service runs in its own process).

#include "net/CurlTransfer.h"
#include "tests/support/OperatorService.h"
#include "validation/service/ServiceEndpoint.h"
#include "validation/service/uTampileur.h"
#include "validation/store/StoreCreation.h"
#include "validation/store/uDBMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <memory>
#include <stdexcept>

namespace {

const QString kStorePassword = QStringLiteral("k7m2p9x4q");
const QString kUser = QStringLiteral("partner");
const QString kPassword = QStringLiteral("service-secret");

// The stand-in service and a store like an installed one, shared by the whole run.
class Bench {
public:
    static Bench& instance() {
        static Bench bench;
        return bench;
    }

    OperatorService& service() { return *service_; }
    TDBMain& store() { return *store_; }
    ServiceEndpoint endpoint() const {
        return ServiceEndpoint{service_->rootUrl(), service_->caFile()};
    }
    // The system's bundle and the stand-in's authority in one file, for libcurl's own loading.
    QByteArray systemAndServiceBundle() const { return QFile::encodeName(bundle_); }

    // A ticket the service has not seen yet, so that every call is a real validation.
    QString nextTicket() { return QStringLiteral("%1").arg(++tickets_, 18, 10, QLatin1Char('0')); }

private:
    Bench() {
        OperatorService::Options options;
        options.quota = 100000000;
        options.user = kUser;
        options.password = kPassword;
        service_ = std::make_unique<OperatorService>(options);
        const QString storePath = folder_.filePath(QStringLiteral("assets/tampileur.db"));
        createStore(
            storePath, kStorePassword,
            StoreContent{
                ConfigRow{QStringLiteral("356938035643809"), kUser, kPassword, 7, 12, 3, 1}, 12},
            ExistingStore::Replace);
        store_ = std::make_unique<TDBMain>(storePath, kStorePassword);
        bundle_ = folder_.filePath(QStringLiteral("bundle.pem"));
        QFile system(QString::fromUtf8(curl_version_info(CURLVERSION_NOW)->cainfo));
        QFile authority(service_->caFile());
        QFile bundle(bundle_);
        if (!system.open(QIODevice::ReadOnly) || !authority.open(QIODevice::ReadOnly) ||
            !bundle.open(QIODevice::WriteOnly) ||
            bundle.write(system.readAll() + '\n' + authority.readAll()) < 0)
            throw std::runtime_error("cannot write the combined certificate bundle");
    }

    QTemporaryDir folder_;
    std::unique_ptr<OperatorService> service_;
    std::unique_ptr<TDBMain> store_;
    QString bundle_;
    qint64 tickets_ = 0;
};

void BM_TampileurValidate(benchmark::State& state) {
    Bench& bench = Bench::instance();
    TTampileur client(kUser, kPassword, bench.store(), bench.endpoint());
    for (auto _ : state) {
        if (client.Validate(bench.nextTicket()).isEmpty())
            state.SkipWithError("no answer from the service");
    }
}
BENCHMARK(BM_TampileurValidate)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same request through the client's HTTP code alone, without the five store reads that a
// validation makes first (each decrypts the store anew).
void BM_TampileurRequestWithoutStoreReads(benchmark::State& state) {
    Bench& bench = Bench::instance();
    TransferPolicy policy;
    policy.redirections = TransferPolicy::Redirections::Follow;
    policy.extraCaFile = bench.service().caFile();
    const CurlTransfer transfer(policy);
    for (auto _ : state) {
        const QByteArray url = bench.service().rootUrl().toUtf8() +
                               "/v1/api/tickets/validate?ticket_id=" + bench.nextTicket().toUtf8() +
                               "&dealer_id=7&parking_id=12&client_id=3&type=1&imei=356938035643809";
        if (!transfer.perform(CurlTransfer::Method::Post, url, {},
                              BasicCredentials{kUser, kPassword}))
            state.SkipWithError("no answer from the service");
    }
}
BENCHMARK(BM_TampileurRequestWithoutStoreReads)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// A fresh handle with libcurl's defaults, as a plain program would make the same request; the
// trusted authorities come from `caFile`.
void plainCurlPost(benchmark::State& state, const QByteArray& caFile) {
    Bench& bench = Bench::instance();
    for (auto _ : state) {
        const QByteArray url = bench.service().rootUrl().toUtf8() +
                               "/v1/api/tickets/validate?ticket_id=" + bench.nextTicket().toUtf8() +
                               "&dealer_id=7&parking_id=12&client_id=3&type=1&imei=356938035643809";
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(handle, CURLOPT_USERNAME, kUser.toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, kPassword.toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
        const CURLcode result = curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        if (result != CURLE_OK)
            state.SkipWithError(curl_easy_strerror(result));
    }
}

// The system's 144 authorities and the stand-in's, as the client trusts them.
void BM_PlainCurlPostSystemAndServiceAuthorities(benchmark::State& state) {
    plainCurlPost(state, Bench::instance().systemAndServiceBundle());
}
BENCHMARK(BM_PlainCurlPostSystemAndServiceAuthorities)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The stand-in's authority alone: the least a fresh handle can load.
void BM_PlainCurlPostServiceAuthorityOnly(benchmark::State& state) {
    plainCurlPost(state, QFile::encodeName(Bench::instance().service().caFile()));
}
BENCHMARK(BM_PlainCurlPostServiceAuthorityOnly)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
