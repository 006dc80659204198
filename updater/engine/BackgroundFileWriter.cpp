#include "updater/engine/BackgroundFileWriter.h"

#include "platform/FileSync.h"

#include <chrono>
#include <exception>
#include <utility>

namespace {

// Bytes are handed to the thread in blocks of this size: one wake-up a block.
constexpr qsizetype kBlockBytes = 1024 * 1024;
// How far the caller may get ahead of the disk.
constexpr qsizetype kQueuedBytes = 16 * kBlockBytes;
// The file is made durable each time this much was written since the last time: the disk
// takes the file as it comes, and the last flushToDisk has at most this much left.
constexpr qint64 kSyncBytes = 8 * kBlockBytes;

bool isReady(const std::future<bool>& sync) {
    return sync.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

BackgroundFileWriter::BackgroundFileWriter(QFileDevice& file)
    : file_(file)
    , thread_([this] { run(); }) {
    filling_.reserve(kBlockBytes);
}

BackgroundFileWriter::~BackgroundFileWriter() {
    abandon();
}

bool BackgroundFileWriter::write(QByteArrayView bytes) {
    filling_.append(bytes);
    if (filling_.size() >= kBlockBytes)
        handOver();
    return !failed_;
}

bool BackgroundFileWriter::finish() {
    handOver();
    stop(false);
    return !failed_ && syncSucceeded_ && flushToDisk(file_);
}

void BackgroundFileWriter::abandon() {
    stop(true);
}

void BackgroundFileWriter::handOver() {
    if (filling_.isEmpty())
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queuedBytes_ < kQueuedBytes || failed_; });
    queuedBytes_ += filling_.size();
    queue_.push_back(std::exchange(filling_, {}));
    changed_.notify_all();
    filling_.reserve(kBlockBytes);
}

void BackgroundFileWriter::stop(bool drop) {
    {
        const std::scoped_lock lock(mutex_);
        closing_ = true;
        if (drop) {
            queue_.clear();
            queuedBytes_ = 0;
        }
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    filling_.clear();
    syncSucceeded_ = lastSyncSucceeded();
}

void BackgroundFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty())
            return;
        const QByteArray block = std::move(queue_.front());
        queue_.pop_front();
        const bool skip = failed_;
        lock.unlock();
        const bool written = skip || writeBlock(block);
        lock.lock();
        if (!written)
            failed_ = true;
        queuedBytes_ -= block.size();
        changed_.notify_all();
    }
}

bool BackgroundFileWriter::writeBlock(const QByteArray& block) {
    try {
        digest_.update(block);
    } catch (const std::exception&) {
        return false;
    }
    if (file_.write(block) != block.size())
        return false;
    unsyncedBytes_ += block.size();
    // The disk works on its own: this thread goes on writing while a sync runs, and the next
    // one starts when enough was written after it ended.
    if (unsyncedBytes_ < kSyncBytes || (sync_.valid() && !isReady(sync_)))
        return true;
    if (!lastSyncSucceeded() || !file_.flush())
        return false;
    unsyncedBytes_ = 0;
    // Where no thread can be started, the sync runs when its result is asked for.
    sync_ = std::async(std::launch::async | std::launch::deferred,
                       [descriptor = file_.handle()] { return syncDescriptorToDisk(descriptor); });
    return true;
}

bool BackgroundFileWriter::lastSyncSucceeded() {
    return !sync_.valid() || sync_.get();
}
