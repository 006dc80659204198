#pragma once

#include <QByteArray>
#include <QList>

// Cuts the bytes a serial scanner sends into scans. A scan ends with the CR LF the scanner sends
// after each barcode, or with a pause in the data (pause()), since some scanners send no line end
// and the system may hand one scan over in several reads. Two scans sent back to back therefore
// stay two.
//
// What is pending is bounded: a line longer than kMaxScanBytes is no scan of any scanner (the
// longest barcode is 256 characters, as on the keyboard path). It is dropped whole, up to its end
// (CR LF or pause), and only its length is kept, for the log. A stream that never pauses thus
// holds at most kMaxScanBytes bytes and delivers nothing.
class SerialScanFramer {
public:
    // The prefix character, 256 characters of barcode and the CR LF.
    static constexpr qsizetype kMaxScanBytes = 1 + 256 + 2;

    struct Framed {
        QList<QByteArray> scans;       // in order, each with its line end when it had one
        QList<qsizetype> droppedLines; // the length of each over-long line that ended
    };

    // Takes received bytes.
    Framed received(const QByteArray& bytes);
    // The data paused: what is pending is a scan, or the end of an over-long line.
    Framed pause();

    // Bytes wait for the end of their line.
    bool pending() const { return !pending_.isEmpty() || droppedBytes_ != 0; }

private:
    QByteArray pending_;
    // Bytes of the over-long line being dropped; 0 when none is.
    qsizetype droppedBytes_ = 0;
    bool lastWasCarriageReturn_ = false;
};
