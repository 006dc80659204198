#pragma once

#include "updater/installer/InstallError.h"
#include "updater/installer/InstallRecord.h"
#include "updater/installer/InstallerOutput.h"

#include <QList>
#include <QString>

// Beside a download "<file>" in the updates folder: its signature; in the results folder: its
// record.
inline const QString kSignatureSuffix = QStringLiteral(".minisig");
inline const QString kResultSuffix = QStringLiteral(".result");

// A run handles no more requests than this; the others are taken away, said in one line, so
// that a flood of requests costs one run.
inline constexpr qsizetype kMaxRequestsPerRun = 8;

// How both systems' installers go through the requests they claimed, in order: one that is not
// a regular file is removed unread; each of the first kMaxRequestsPerRun others goes to
// `handle(claim)`, and every one is then released (`release(claim)`, false when some of it
// stays in the claims folder). `handle` returns false to end the run there (the service is
// being stopped): the requests after it are released unhandled. A Claim has the update's file
// name it asks for (`name`) and whether it is a regular file (`regularFile`). Returns false
// when a request handled could not be taken to its end (an InstallError, said in one line).
template <typename Claim, typename Handle, typename Release>
bool handleClaimedRequests(const QList<Claim>& claims, Handle handle, Release release) {
    bool allHandled = true;
    bool stopped = false;
    for (qsizetype index = 0; index < claims.size(); ++index) {
        const Claim& claim = claims[index];
        const QString shownName = printable(claim.name);
        if (stopped || index >= kMaxRequestsPerRun) {
            // Left for the loop's end, which says it once.
        } else if (!claim.regularFile) {
            say(QStringLiteral("La demande « %1.request » n'est pas un fichier ordinaire : elle "
                               "est retirée sans être lue.")
                    .arg(shownName));
        } else {
            try {
                stopped = !handle(claim);
            } catch (const InstallError& error) {
                say(QStringLiteral("%1 : %2").arg(shownName, QString::fromUtf8(error.what())));
                allHandled = false;
            }
        }
        if (!release(claim))
            say(QStringLiteral("La demande « %1.request » n'a pas pu être supprimée tout entière "
                               "du dossier des demandes prises.")
                    .arg(shownName));
    }
    if (claims.size() > kMaxRequestsPerRun)
        say(QStringLiteral("%1 demandes de plus ont été retirées sans être traitées : un passage "
                           "en traite au plus %2.")
                .arg(claims.size() - kMaxRequestsPerRun)
                .arg(kMaxRequestsPerRun));
    return allHandled;
}

// Says that a request names no file the updater gives (isPlainUpdateName: a path, a hidden
// name, a line break, a name too long): nothing is done for it, and no record is published
// under that name.
template <typename Name> void sayNotAPlainName(const Name& name) {
    say(QStringLiteral("La demande « %1.request » est refusée : « %1 » n'est pas un simple nom de "
                       "fichier.")
            .arg(printable(name)));
}

// Takes the update and its signature out of the updates folder, publishes its record as
// "<file>.result" for the one who handed it over, and says its summary.
template <typename Folders>
void publishOutcome(const Folders& folders, const InstallRecord& record) {
    folders.removeDownload(record.file);
    folders.removeDownload(record.file + kSignatureSuffix);
    folders.publishResult(record.file + kResultSuffix, record.text());
    say(record.summary());
}
