#pragma once

#include <QtGlobal>
#include <cstdint>
#include <filesystem>
#include <string_view>

// A file that is only ever appended to, as logs are. It is opened without following a symbolic
// link at its name and only when it is a regular file, so that whoever may write its folder
// cannot send the writes to another file nor stall them on a named pipe. Writes go straight to
// the system (no buffer in the process), each one appended whole at the end of the file, also
// when other processes append to it at the same time.
class AppendOnlyFile {
public:
    AppendOnlyFile() = default;
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    // Opens the file, creating it (mode 0666 less the umask) when nothing has its name. False
    // when it cannot be opened, or when a link or anything but a regular file has its name.
    bool open(const std::filesystem::path& path);
    bool isOpen() const { return handle_ != kNoHandle; }
    void close();

    // False when not all of `data` could be written (the disk is full); what of it did reach
    // the file is then taken back, so the file never ends in a piece of a line that the next
    // write would run on from.
    bool append(std::string_view data);
    // The file's size as the system knows it now (appends of other processes included), or -1.
    qint64 size() const;

private:
    // Cuts off the `written` bytes that the failed append left at the end; false when they
    // stay.
    bool takeBackPartialWrite(std::size_t written);

    // A file descriptor, or the value of a Windows handle.
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
};
