#pragma once

#include "updater/signature/FileDigest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

// Writes a stream into an open file on a thread of its own, computing the digest of the bytes
// and making the file durable as it grows, so that the thread receiving the bytes only hands
// them over, and the file is on the disk soon after its last byte. At most 16 MiB wait to be
// written; a caller that gets ahead of the disk by more waits. The file is the writer's alone
// from the first write() until finish() or abandon() returns.
class BackgroundFileWriter {
public:
    explicit BackgroundFileWriter(QFileDevice& file);
    // Abandons what is left.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // False once a write, a sync or the digest failed; nothing more is written then.
    bool write(QByteArrayView bytes);
    // Writes what is left and makes the whole file durable (flushToDisk); false when that or
    // anything before failed.
    bool finish();
    // Drops what is not written yet and waits for the thread: the file is the caller's again.
    void abandon();
    // The digest of every byte written; once, after a successful finish().
    FileDigest::Value digest() { return digest_.finish(); }

private:
    void handOver();
    void stop(bool drop);
    void run();
    bool writeBlock(const QByteArray& block);
    bool lastSyncSucceeded();

    QFileDevice& file_;
    FileDigest digest_;
    QByteArray filling_;
    // The thread's alone, until it ended.
    qint64 unsyncedBytes_ = 0;
    std::future<bool> sync_;
    bool syncSucceeded_ = true;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> queue_;
    qsizetype queuedBytes_ = 0;
    bool closing_ = false;
    // Written under the mutex; read without it by write(), for each piece of the stream.
    std::atomic<bool> failed_ = false;
    std::thread thread_;
};
