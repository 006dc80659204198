#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Writes a file's whole content so that a crash or a power cut at any moment leaves either the
// old content or the new one, never a mix: the content goes to a temporary file (mode 0600) in
// the same folder, is flushed to the disk, and then takes the file's name in one step.
namespace AtomicFile {

class Error : public std::runtime_error {
public:
    Error(const QString& path, const char* step, int systemError);
    // The file was to be created and a file of that name already exists.
    bool alreadyExists() const { return alreadyExists_; }

private:
    bool alreadyExists_;
};

// Replaces the file at `path` (or creates it) with `content`. The folder must exist.
void replace(const QString& path, const QByteArray& content);

// Creates the file at `path` with `content`; fails (Error::alreadyExists()) when a file of that
// name exists, without touching it. The folder must exist.
void create(const QString& path, const QByteArray& content);

} // namespace AtomicFile
