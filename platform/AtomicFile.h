#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Writes a file's whole content so that a crash or a power cut at any moment leaves either the
// old content or the new one, never a mix: the content goes to a temporary file in the same
// folder ("<name>.XXXXXX.tmp"), is flushed to the disk, and then takes the file's name in one
// step. So whoever writes needs the right to write the folder, not only the file.
//
// A writer holds a lock on its temporary file for as long as the file exists. A write that is
// killed half-way leaves its temporary file behind, unlocked; every successful write removes
// the unlocked temporary files of the same name, never one whose writer is still at work.
namespace AtomicFile {

class Error : public std::runtime_error {
public:
    Error(const QString& path, const char* step, int systemError);
    Error(const QString& path, const QString& reason);
    // The file was to be created and a file of that name already exists.
    bool alreadyExists() const { return alreadyExists_; }

private:
    bool alreadyExists_ = false;
};

// Who may read a file that a write creates: its owner only (secrets), or everyone (what other
// programs and users read, as a version number).
enum class NewFileAccess { OwnerOnly, ReadableByAll };

// Replaces the file at `path` (or creates it, mode 0600, or 0644 when readable by all) with
// `content`. The folder must exist. The replacement keeps the mode and group of the file it
// replaces, and its owner when the writer may set it (otherwise the writer becomes the owner).
// It fails, leaving the file as it was, when the writer may not write the file, cannot keep
// its group (it is not a member), or finds anything but a regular file at `path`: a symbolic
// link is never followed nor replaced, a named pipe or a device is never opened nor replaced.
void replace(const QString& path, const QByteArray& content,
             NewFileAccess access = NewFileAccess::OwnerOnly);

// Creates the file at `path` with `content`, mode 0600; fails (Error::alreadyExists()) when
// anything of that name exists, without touching it. The folder must exist.
void create(const QString& path, const QByteArray& content);

} // namespace AtomicFile
