#pragma once

#include <QString>
#include <stdexcept>

// Why the installer could not go on with a file or with its folders; the message is French and
// names the file.
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& message);

    // The file `name` is larger than maxBytes.
    static InstallError tooLarge(const QString& name, qint64 maxBytes);
};

// The system's text for an errno value.
QString systemError(int error);
