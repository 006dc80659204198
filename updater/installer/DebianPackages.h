#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The system's package tools. Each runs from its full path with an argument vector, never
// through a shell, and with a fixed environment of its own (a standard PATH, the C locale, no
// questions asked), so that no text from an update file, its signature or a user's session
// changes what runs or how.
class DebianPackages {
public:
    // The control field `name` of a package file (dpkg-deb --field), empty when it has none.
    // Throws InstallError when the file is not a package dpkg-deb can read.
    QString field(const QString& packageFile, const QString& name) const;

    // The version of `package` as installed now; empty when it is not installed.
    QString installedVersion(const QString& package) const;

    // True when version `candidate` is later than version `than` (dpkg --compare-versions).
    // Throws InstallError when either is no valid version.
    bool isLater(const QString& candidate, const QString& than) const;

    // Finishes what an installation cut short left half done (power lost, the installer
    // killed while dpkg ran): when dpkg's audit finds anything, "dpkg --configure -a", bounded
    // in time, its output going to the installer's own. Nothing when there was nothing to
    // finish; else what was done, in French, also when it did not succeed.
    std::optional<QString> finishInterrupted() const;

    // Installs the package file with apt-get, so that its new dependencies come from the
    // configured sources; never removes a package. apt's output goes to the installer's own.
    // Throws InstallError when apt-get does not succeed.
    void install(const QString& packageFile) const;
};
