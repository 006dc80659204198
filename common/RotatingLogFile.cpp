#include "common/RotatingLogFile.h"

#include "common/LogClock.h"
#include "common/LogFormat.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr int kCurrentIndex = 0;
constexpr int kOldestIndex = 2;
// Lines held beyond this are written out at once, so a writer that is never idle still writes
// often and holds little.
constexpr std::size_t kMostHeld = 64 * 1024;

} // namespace

RotatingLogFile::RotatingLogFile(std::filesystem::path folder, std::string_view programBaseName,
                                 std::string_view tag, qint64 maxSize)
    : folder_(std::move(folder))
    , programBaseName_(programBaseName)
    , tag_(tag)
    , maxSize_(maxSize) {}

RotatingLogFile::~RotatingLogFile() {
    flush();
}

void RotatingLogFile::append(std::string_view line) {
    if (!openCurrent())
        return;
    hold(line);
    if (size_ > maxSize_)
        rotate();
    else if (held_.size() >= kMostHeld)
        flush();
}

void RotatingLogFile::flush() {
    if (held_.empty())
        return;
    file_.append(held_);
    held_.clear();
    // Taken from the file again, so that a failed write and other processes' lines count.
    const qint64 size = file_.size();
    if (size >= 0)
        size_ = size;
}

bool RotatingLogFile::openCurrent() {
    if (file_.isOpen())
        return true;
    // The folder is made when logging starts; making it again here lets logging resume when
    // it was removed or could not be made then.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    if (!file_.open(path(kCurrentIndex)))
        return false;
    size_ = std::max<qint64>(file_.size(), 0);
    return true;
}

void RotatingLogFile::hold(std::string_view text) {
    held_.append(text);
    size_ += static_cast<qint64>(text.size());
}

void RotatingLogFile::rotate() {
    const LogTimestamp rotatedAt = localLogTimestamp(std::chrono::system_clock::now());
    hold(formatRotateLine(rotatedAt));
    flush();
    file_.close();

    // rename() replaces an existing target, so a backup that cannot be deleted does not keep
    // the current file from moving on.
    std::error_code ignored;
    std::filesystem::remove(path(kOldestIndex), ignored);
    for (int index = kOldestIndex; index > kCurrentIndex; --index)
        std::filesystem::rename(path(index - 1), path(index), ignored);

    if (openCurrent())
        hold(formatStartLine(rotatedAt));
}

std::filesystem::path RotatingLogFile::path(int index) const {
    return folder_ / logFileName(programBaseName_, index, tag_);
}
