#pragma once

#include <QByteArray>
#include <vector>

// The certificate authorities the operating system trusts for TLS, where the system keeps them
// in a store of its own (Windows' "ROOT" store), each DER-encoded. Empty where they are files
// that the TLS library finds by itself (Linux: the bundle and folder libcurl was built with).
// Never fails: a store that cannot be read gives no certificate.
std::vector<QByteArray> systemAuthorityCertificates();
