#include "RotatingLogFile.h"

#include "LogClock.h"
#include "LogFormat.h"

#include <system_error>

namespace {

constexpr int kCurrentIndex = 0;
constexpr int kOldestIndex = 2;

} // namespace

RotatingLogFile::RotatingLogFile(std::filesystem::path folder, std::string_view programBaseName,
                                 std::string_view tag, qint64 maxSize)
    : folder_(std::move(folder))
    , programBaseName_(programBaseName)
    , tag_(tag)
    , maxSize_(maxSize) {}

void RotatingLogFile::append(const std::string& line) {
    if (!openCurrent())
        return;
    write(line);
    if (file_.size() > maxSize_)
        rotate();
}

bool RotatingLogFile::openCurrent() {
    if (file_.isOpen())
        return true;
    // The folder is made when logging starts; making it again here lets logging resume when
    // it was removed or could not be made then.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    file_.setFileName(QFile::decodeName(path(kCurrentIndex).c_str()));
    // Unbuffered: every line is one write() on an O_APPEND descriptor, out of the process at
    // once and never interleaved with lines that other processes append.
    return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void RotatingLogFile::write(const std::string& text) {
    file_.write(text.data(), static_cast<qint64>(text.size()));
}

void RotatingLogFile::rotate() {
    const LogTimestamp rotatedAt = localLogTimestamp(std::chrono::system_clock::now());
    write(formatRotateLine(rotatedAt));
    file_.close();

    // rename() replaces an existing target, so a backup that cannot be deleted does not keep
    // the current file from moving on.
    std::error_code ignored;
    std::filesystem::remove(path(kOldestIndex), ignored);
    for (int index = kOldestIndex; index > kCurrentIndex; --index)
        std::filesystem::rename(path(index - 1), path(index), ignored);

    if (openCurrent())
        write(formatStartLine(rotatedAt));
}

std::filesystem::path RotatingLogFile::path(int index) const {
    return folder_ / logFileName(programBaseName_, index, tag_);
}
