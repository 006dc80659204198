#include "platform/SystemAuthorities.h"

// wincrypt.h uses the types that windows.h declares, so it comes second.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

std::vector<QByteArray> systemAuthorityCertificates() {
    std::vector<QByteArray> certificates;
    const HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr)
        return certificates;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = ::CertEnumCertificatesInStore(store, certificate)) != nullptr) {
        if (certificate->dwCertEncodingType & X509_ASN_ENCODING)
            certificates.emplace_back(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                                      static_cast<qsizetype>(certificate->cbCertEncoded));
    }
    ::CertCloseStore(store, 0);
    return certificates;
}
