#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What a signed update's trusted comment says: "product=<name> version=<version> file=<file>",
// exactly, as the publisher signs it.
struct UpdateComment {
    QString product;
    QString version;
    QString file;

    // Nothing when the comment is not of that form.
    static std::optional<UpdateComment> parse(const QString& comment);
};

// What came of one handed-over update, published as "<file>.result" in the results folder for
// update.sh:
//
//   outcome=installed|refused|failed
//   file=<the update's file name>
//   installed-before=<version installed when it came>
//   offered=<version of the update, when it could be read>
//   installed-after=<version installed now>
//   reason=<why, in French; empty when installed>
//   recovery=<what the run finished first of an installation cut short; empty when nothing>
//   exit-code=<the system installer's exit code and its meaning> (Windows: msiexec's; the line
//             is left out where the installer gives none)
//
// "refused": the file did not pass a check (no key configured, signature, package name, not a
// later version) and nothing was installed; "failed": it passed them and its installation did
// not succeed.
struct InstallRecord {
    enum class Outcome { Installed, Refused, Failed };

    Outcome outcome = Outcome::Refused;
    QString file;
    QString installedBefore;
    QString offered;
    QString installedAfter;
    QString reason;
    QString recovery;
    QString exitCode;

    // The record of the update `file` as its checks begin: refused until it is installed, the
    // version installed unchanged so far.
    static InstallRecord forUpdate(const QString& file, const QString& installed);
    // This record, refused for `reason`.
    InstallRecord refused(const QString& why) const;
    // The outcome once the system's installer ran, `installedNow` being the version installed
    // then: installed when it is the one offered and nothing failed on the way; failed
    // otherwise, for the reason given so far or else for the version found.
    void conclude(const QString& installedNow);

    // One "key=value" a line, in the order above; line breaks in values become spaces.
    QByteArray text() const;
    // The line the installer logs for it.
    QString summary() const;
};
