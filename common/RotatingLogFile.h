#pragma once

#include <QFile>
#include <filesystem>
#include <string>
#include <string_view>

// The files of one log tag in the log folder: index 00 is written, 01 and 02 are the two older
// files kept. The current file is opened for appending (created if missing) on the first line,
// and each line goes out in a single write, so other processes can read and append to it at
// the same time. Once a line has taken the file past the size limit, the file is rotated:
// a "#[ROTATE LOG ...]" line ends it, 02 is deleted, 01 becomes 02, 00 becomes 01, and a new 00
// starts with "#[START LOG ...]".
//
// Failures (folder or file that cannot be made, full disk, a rename refused) lose at most the
// lines concerned; they are never thrown, and the next line tries again.
class RotatingLogFile {
public:
    static constexpr qint64 kDefaultMaxSize = 4000 * 1024;

    RotatingLogFile(std::filesystem::path folder, std::string_view programBaseName,
                    std::string_view tag, qint64 maxSize = kDefaultMaxSize);
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Writes one complete line (its line end included) and flushes it.
    void append(const std::string& line);

private:
    bool openCurrent();
    void write(const std::string& text);
    void rotate();
    std::filesystem::path path(int index) const;

    const std::filesystem::path folder_;
    const std::string programBaseName_;
    const std::string tag_;
    const qint64 maxSize_;
    QFile file_;
};
