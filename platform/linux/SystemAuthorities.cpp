#include "platform/SystemAuthorities.h"

// Linux keeps its authorities in files, which libcurl was built to find.
std::vector<QByteArray> systemAuthorityCertificates() {
    return {};
}
