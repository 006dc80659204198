#pragma once

#include "net/CurlTransfer.h"

#include <QString>

// Checks that one address answers with content: a GET without credentials, redirections not
// followed, over http or https (https verified against the system store plus an optional extra
// authority), with time-outs of a few seconds.
class UrlProbe {
public:
    explicit UrlProbe(const QString& extraCaFile = {});

    // True only for a 2xx answer whose body, decoded with its charset, holds at least one
    // character. Every other status (204 and 3xx included) and every failure give false, a
    // cancellation too.
    bool answersWithContent(const QString& url,
                            const TransferCancellation* cancellation = nullptr) const;

private:
    CurlTransfer transfer_;
};
