#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What an installer gives the installation's system settings file: an MSI's public properties
// at an unattended install, an administrator's command.

// The values of "Key=Value" arguments. Only the settings a system file gives are taken, and no
// secret (StorePassword, UpdatePassword): a command line is seen by every user of the machine
// while it runs, and an installer's log keeps it. An empty value is a value not given (an
// installer passes every property it knows, given or not). Throws SettingsError naming the
// argument that is not so.
QMap<QString, QString> systemSettingsFromArguments(const QStringList& arguments);

// Writes `values` into the system settings file `file`, keeping its other lines (a file that
// cannot be read is left as it is), in one step (AtomicFile). Its folder is first made the
// administrators' with every file in it (SystemFolders::makeAdministered), and the folder named
// by UpdateDownloadFolder, when given, a folder where users leave updates
// (SystemFolders::makeDropFolder): a full path, and a folder that holds no folder (never one of
// the machine's own, which a mistyped value could name). Throws SettingsError with a French message
// naming the file or the folder.
void writeSystemSettings(const QString& file, const QMap<QString, QString>& values);
