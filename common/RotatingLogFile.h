#pragma once

#include "platform/AppendOnlyFile.h"

#include <QtGlobal>
#include <filesystem>
#include <string>
#include <string_view>

// The files of one log tag in the log folder: index 00 is written, 01 and 02 are the two older
// files kept. The current file is opened for appending (created if missing) on the first line,
// never through a symbolic link nor when anything but a regular file has its name. Lines are
// held in memory and written out together, in one write, by flush(), or as soon as many are
// held, so other processes can read and append to the file at the same time and never see a
// line cut. Once a line takes the file past the size limit, the file is rotated: a
// "#[ROTATE LOG ...]" line ends it, 02 is deleted, 01 becomes 02, 00 becomes 01, and a new 00
// starts with "#[START LOG ...]". Rotation moves and deletes names only: a link at an older
// file's name is moved or deleted itself, never what it leads to.
//
// Failures (folder or file that cannot be made or opened, full disk, a rename refused) lose at
// most the lines concerned; they are never thrown, and the next line tries again.
class RotatingLogFile {
public:
    static constexpr qint64 kDefaultMaxSize = 4000 * 1024;

    RotatingLogFile(std::filesystem::path folder, std::string_view programBaseName,
                    std::string_view tag, qint64 maxSize = kDefaultMaxSize);
    // Writes out the lines still held.
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Takes one complete line (its line end included); dropped when the file cannot be opened.
    void append(std::string_view line);
    // Writes every line held to the file.
    void flush();

private:
    bool openCurrent();
    void hold(std::string_view text);
    void rotate();
    std::filesystem::path path(int index) const;

    const std::filesystem::path folder_;
    const std::string programBaseName_;
    const std::string tag_;
    const qint64 maxSize_;
    AppendOnlyFile file_;
    // Lines not yet written, and the size the file has with them.
    std::string held_;
    qint64 size_ = 0;
};
