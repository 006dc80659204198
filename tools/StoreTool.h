#pragma once

#include <QStringList>
#include <QTextStream>

// tampileur-store: puts the validator's encrypted store in place and looks after it, for
// installers and demos. It uses the validator's own settings and store code; this is only the
// command line around them.
namespace StoreTool {

// Each kind of failure has its own exit code, so that installer scripts can react.
enum ExitCode {
    Success = 0,
    Failure = 1,        // a statement or a write failed, the file cannot be read
    UsageError = 2,     // unknown command or option, missing argument or service password
    MissingSetting = 3, // StorePassword absent, or a settings file unreadable or badly written
    NotAStore = 4,      // wrong store password, not a store, or a damaged store
    MissingStore = 5,   // the store file or its folder does not exist
    StoreExists = 6,    // init without --force over an existing store
    BadNumber = 7,      // an integer argument is not a decimal integer in range
};

// Runs one command (`arguments` without the program name). The service password, when the
// command needs it, is the first line of `input`.
int run(const QStringList& arguments, QTextStream& input, QTextStream& output, QTextStream& errors);

} // namespace StoreTool
