/*
 * Reads the signed comment of an update and keeps the record of what became of it. A record starts
 * with forUpdate() as refused, then either refused() gives a copy with the reason or conclude()
 * settles it from the version found after the installation. text() and summary() only format the
 * fields, as key lines and as one log line.
 */
#include "updater/installer/InstallRecord.h"

#include <QRegularExpression>

namespace {

QString outcomeName(InstallRecord::Outcome outcome) {
    switch (outcome) {
    case InstallRecord::Outcome::Installed:
        return QStringLiteral("installed");
    case InstallRecord::Outcome::Refused:
        return QStringLiteral("refused");
    case InstallRecord::Outcome::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// A value on one line: a reason may quote a tool's message, which must not start a key.
QString oneLine(QString value) {
    // A whole run of breaks becomes one space, so "a\r\nb" gives "a b".
    value.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return value;
}

} // namespace

std::optional<UpdateComment> UpdateComment::parse(const QString& comment) {
    // Versions hold no blanks and file names no "/"; a name may hold blanks inside, never a
    // line break.
    static const QRegularExpression form(QStringLiteral(
        "\\Aproduct=(\\S(?:.*\\S)?) version=(\\S+) file=([^/\\s](?:[^/\\n]*[^/\\s])?)\\z"));
    // The product part is greedy, so the last " version=" that still lets the rest match ends it:
    // "product=a version=1 version=2 file=x" gives product "a version=1" and version "2".
    const QRegularExpressionMatch match = form.match(comment);
    if (!match.hasMatch())
        return std::nullopt;
    return UpdateComment{match.captured(1), match.captured(2), match.captured(3)};
}

InstallRecord InstallRecord::forUpdate(const QString& file, const QString& installed) {
    InstallRecord record;
    record.file = file;
    record.installedBefore = installed;
    record.installedAfter = installed;
    return record;
}

InstallRecord InstallRecord::refused(const QString& why) const {
    InstallRecord record = *this;
    record.outcome = Outcome::Refused;
    record.reason = why;
    return record;
}

void InstallRecord::conclude(const QString& installedNow) {
    installedAfter = installedNow;
    // A failure noted earlier stands even when the versions match. The test for an empty offer
    // keeps an unread version from matching a package that is not installed, both being empty.
    if (outcome != Outcome::Failed && !offered.isEmpty() && installedAfter == offered) {
        outcome = Outcome::Installed;
        reason.clear();
        return;
    }
    outcome = Outcome::Failed;
    // A reason set before this call is kept, and the version found is reported only when there is
    // none.
    if (reason.isEmpty())
        reason = QStringLiteral("Après l'installation, la version installée est « %1 ».")
                     .arg(installedAfter);
}

QByteArray InstallRecord::text() const {
    // One arg() call fills the seven places in a single pass, so a "%3" inside a value stays text.
    QString content =
        QStringLiteral("outcome=%1\nfile=%2\ninstalled-before=%3\noffered=%4\ninstalled-after=%5\n"
                       "reason=%6\nrecovery=%7\n")
            .arg(outcomeName(outcome), oneLine(file), oneLine(installedBefore), oneLine(offered),
                 oneLine(installedAfter), oneLine(reason), oneLine(recovery));
    if (!exitCode.isEmpty())
        content += QStringLiteral("exit-code=%1\n").arg(oneLine(exitCode));
    return content.toUtf8();
}

QString InstallRecord::summary() const {
    QString line = QStringLiteral("%1 : %2").arg(oneLine(file), outcomeName(outcome));
    if (!offered.isEmpty() || !installedBefore.isEmpty())
        line += QStringLiteral(" (installée : %1, proposée : %2, installée maintenant : %3)")
                    .arg(installedBefore, offered, installedAfter);
    if (!reason.isEmpty())
        line += QStringLiteral(" ; ") + oneLine(reason);
    if (!recovery.isEmpty())
        line += QStringLiteral(" ; ") + oneLine(recovery);
    if (!exitCode.isEmpty())
        line += QStringLiteral(" ; code de sortie ") + oneLine(exitCode);
    return line;
}
