#pragma once

#include <QString>
#include <stdexcept>

// Errors of the local store. All of them end up as text in front of the user or in the log, so
// their what() is French and complete; none of them ever carries the store's password.

// The store cannot be opened. The message names the file and the cause; cause() lets a caller
// (the store tool) react to the kind of failure.
class StoreOpenError : public std::runtime_error {
public:
    enum class Cause {
        MissingFolder,
        MissingFile,
        Unreadable,
        NotAStore,                // empty, wrong size, a plain SQLite file, too large
        WrongPasswordOrNotAStore, // decrypts to something that is not an SQLite database
        Damaged,                  // decrypts to an SQLite database that fails its integrity check
    };

    StoreOpenError(const QString& path, Cause cause, const QString& detail);
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// A statement failed (SQLite's message), or a change could not be written to the file.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message);
};

// A value read from the store cannot be turned into the type the caller asked for.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
};

// A new store was to be created where a file already exists.
class StoreExistsError : public std::runtime_error {
public:
    explicit StoreExistsError(const QString& path);
};
