#pragma once

#include <QString>
#include <memory>

typedef struct x509_store_st X509_STORE;
typedef void CURLSH;

// The certificate authorities that TLS peers are verified against: the system's bundle (the one
// libcurl was built to use) plus an optional extra bundle, read once per process for each extra
// bundle and shared by every transfer that trusts the same, so that a call does not read the
// system's certificates again. Transfers that share a trust store also share their TLS sessions:
// a session is only resumed with a peer that was verified against the same authorities.
class TrustStore {
public:
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    // The store for this extra bundle (empty for none), built on first use. Nothing when the
    // system's bundle or the extra one cannot be read: the caller then fails its transfer rather
    // than trust less than it was told to. A failure is not remembered, so a bundle that becomes
    // readable is used from then on. Safe from any thread.
    static std::shared_ptr<const TrustStore> forExtraAuthority(const QString& extraCaFile);

    // Shared with every TLS context that uses it (reference-counted by OpenSSL).
    X509_STORE* certificates() const { return certificates_; }
    // libcurl's share handle that holds the TLS sessions of the transfers using this store.
    CURLSH* sessions() const { return sessions_; }

private:
    TrustStore(X509_STORE* certificates, CURLSH* sessions);

    X509_STORE* certificates_;
    CURLSH* sessions_;
};
