#include "net/UrlProbe.h"

#include "net/HttpBodyText.h"

#include <exception>

namespace {

// Enough bytes to tell that a body holds a character; the rest of a large page is not read.
constexpr std::size_t kBodyBytesRead = 64 * 1024;

TransferPolicy probePolicy(const QString& extraCaFile) {
    TransferPolicy policy;
    policy.schemes = TransferPolicy::Schemes::HttpAndHttps;
    policy.redirections = TransferPolicy::Redirections::Refuse;
    policy.extraCaFile = extraCaFile;
    policy.connectTimeout = std::chrono::seconds(5);
    policy.readTimeout = std::chrono::seconds(5);
    policy.maxBodyBytes = kBodyBytesRead;
    policy.overflow = TransferPolicy::Overflow::Truncates;
    return policy;
}

} // namespace

UrlProbe::UrlProbe(const QString& extraCaFile)
    : transfer_(probePolicy(extraCaFile)) {}

bool UrlProbe::answersWithContent(const QString& url,
                                  const TransferCancellation* cancellation) const {
    try {
        const std::optional<HttpAnswer> answer =
            transfer_.perform(CurlTransfer::Method::Get, url.toUtf8(), {}, {}, cancellation);
        return answer && answer->status >= 200 && answer->status < 300 &&
               !decodeHttpBody(answer->body, answer->contentType).isEmpty();
    } catch (const std::exception&) {
        // Out of memory and the like: the address did not answer with content.
        return false;
    }
}
