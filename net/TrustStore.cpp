#include "net/TrustStore.h"

#include "platform/SystemAuthorities.h"

#include <QFile>
#include <QHash>
#include <array>
#include <curl/curl.h>
#include <mutex>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <vector>

namespace {

struct X509StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using OwnedX509Store = std::unique_ptr<X509_STORE, X509StoreDeleter>;

// The system's authorities: those of the system's own store where it has one, else as libcurl
// finds them by default, its bundle file and its folder of hashed certificates (looked up lazily,
// one file per issuer).
bool loadSystemAuthorities(X509_STORE* store) {
    const std::vector<QByteArray> certificates = systemAuthorityCertificates();
    if (!certificates.empty()) {
        for (const QByteArray& encoded : certificates) {
            auto bytes = reinterpret_cast<const unsigned char*>(encoded.constData());
            X509* const certificate = d2i_X509(nullptr, &bytes, encoded.size());
            // One the library cannot read is left out, as the system's own TLS would.
            if (certificate != nullptr) {
                X509_STORE_add_cert(store, certificate);
                X509_free(certificate);
            }
        }
        return true;
    }
    const curl_version_info_data* curlInfo = curl_version_info(CURLVERSION_NOW);
    if (curlInfo->cainfo != nullptr && X509_STORE_load_file(store, curlInfo->cainfo) != 1)
        return false;
    if (curlInfo->capath != nullptr && X509_STORE_load_path(store, curlInfo->capath) != 1)
        return false;
    return curlInfo->cainfo != nullptr || curlInfo->capath != nullptr;
}

OwnedX509Store buildCertificates(const QString& extraCaFile) {
    OwnedX509Store store(X509_STORE_new());
    if (!store || !loadSystemAuthorities(store.get()))
        return nullptr;
    if (!extraCaFile.isEmpty() &&
        X509_STORE_load_file(store.get(), QFile::encodeName(extraCaFile).constData()) != 1)
        return nullptr;
    return store;
}

// libcurl's share handle locks each kind of shared data separately.
std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    shareLocks.at(static_cast<std::size_t>(data)).lock();
}

void unlockShare(CURL*, curl_lock_data data, void*) {
    shareLocks.at(static_cast<std::size_t>(data)).unlock();
}

CURLSH* makeSessionShare() {
    CURLSH* share = curl_share_init();
    if (share == nullptr)
        return nullptr;
    const bool configured =
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lockShare) == CURLSHE_OK &&
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlockShare) == CURLSHE_OK &&
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
    if (!configured) {
        curl_share_cleanup(share);
        return nullptr;
    }
    return share;
}

// The stores built so far, by extra bundle. It lives as long as the process: transfers may
// still run on other threads while static objects are destroyed.
struct Cache {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const TrustStore>> stores;
};

Cache& cache() {
    static Cache* const instance = new Cache;
    return *instance;
}

} // namespace

TrustStore::TrustStore(X509_STORE* certificates, CURLSH* sessions)
    : certificates_(certificates)
    , sessions_(sessions) {}

TrustStore::~TrustStore() {
    curl_share_cleanup(sessions_);
    X509_STORE_free(certificates_);
}

std::shared_ptr<const TrustStore> TrustStore::forExtraAuthority(const QString& extraCaFile) {
    Cache& stores = cache();
    const std::lock_guard lock(stores.mutex);
    if (const auto found = stores.stores.constFind(extraCaFile); found != stores.stores.cend())
        return found.value();

    OwnedX509Store certificates = buildCertificates(extraCaFile);
    ERR_clear_error();
    if (!certificates)
        return nullptr;
    CURLSH* const sessions = makeSessionShare();
    if (sessions == nullptr)
        return nullptr;
    std::shared_ptr<const TrustStore> store(new TrustStore(certificates.release(), sessions));
    stores.stores.insert(extraCaFile, store);
    return store;
}
