/*
 * Collects a line in pending_ or, once it is too long, only counts it in droppedBytes_. Both
 * outlast a call, so a scan may span reads, and an unterminated one comes out only through
 * pause().
 */
#include "capture/rules/SerialScanFramer.h"

#include <utility>

SerialScanFramer::Framed SerialScanFramer::received(const QByteArray& bytes) {
    Framed framed;
    for (const char byte : bytes) {
        const bool lineEnd = lastWasCarriageReturn_ && byte == '\n';
        lastWasCarriageReturn_ = byte == '\r';
        // Byte 260 no longer fits: droppedBytes_ becomes 259 + 1 = 260, and stays non-zero until
        // the line ends.
        if (droppedBytes_ == 0 && pending_.size() < kMaxScanBytes) {
            pending_.append(byte);
            if (lineEnd)
                framed.scans.append(std::exchange(pending_, QByteArray()));
            continue;
        }
        // Longer than any scan: the line is dropped up to its end.
        droppedBytes_ += std::exchange(pending_, QByteArray()).size() + 1;
        if (lineEnd)
            framed.droppedLines.append(std::exchange(droppedBytes_, 0));
    }
    return framed;
}

SerialScanFramer::Framed SerialScanFramer::pause() {
    Framed framed;
    // A line feed after the pause must not pair with a carriage return before it.
    lastWasCarriageReturn_ = false;
    if (droppedBytes_ != 0)
        framed.droppedLines.append(std::exchange(droppedBytes_, 0));
    else if (!pending_.isEmpty())
        framed.scans.append(std::exchange(pending_, QByteArray()));
    return framed;
}
