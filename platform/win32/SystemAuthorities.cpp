#include "platform/SystemAuthorities.h"

#include <windows.h>
#include <wincrypt.h>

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
