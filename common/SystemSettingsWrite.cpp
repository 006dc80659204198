/*
 * Takes settings given as "Key=value" arguments and writes them into the system's configuration
 * file. The arguments are first reduced to a map of permitted keys; writing then prepares the
 * folders, edits the current text in memory and replaces the file in one step. Failures of the
 * text, file and folder helpers that derive from std::runtime_error reach the caller as
 * SettingsError with a message for the user.
 */
#include "common/SystemSettingsWrite.h"

#include "common/InstallationSettings.h"
#include "common/SettingsText.h"
#include "platform/AtomicFile.h"
#include "platform/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The keys accepted as arguments, matched with their letter case. The list is also shown in the
// error for an unknown key, so a key added here appears there too.
const QStringList kSystemKeys{
    QStringLiteral("ServiceRootURL"),        QStringLiteral("PublisherName"),
    QStringLiteral("SharedDocumentsFolder"), QStringLiteral("ServiceCAFile"),
    QStringLiteral("UpdateInfoURL"),         QStringLiteral("UpdateFallbackInfoURL"),
    QStringLiteral("UpdateUserName"),        QStringLiteral("UpdateCAFile"),
    QStringLiteral("UpdatePublicKey"),       QStringLiteral("UpdateDownloadFolder"),
};
// These would be refused as unknown keys anyway; the separate list gives them a message that says
// where to write them instead.
const QStringList kSecretKeys{QStringLiteral("StorePassword"), QStringLiteral("UpdatePassword")};

// A missing file counts as empty text, so the first write creates it. One that exists but cannot
// be opened throws: taken as empty, it would be replaced by a file holding only the new values.
QByteArray currentText(const QString& file) {
    QFile current(file);
    if (!current.exists())
        return {};
    if (!current.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("Le fichier de configuration %1 ne peut pas être lu "
                                           "(%2) : il n'est pas modifié.")
                                .arg(QDir::toNativeSeparators(file), current.errorString()));
    return current.readAll();
}

// The download folder's access rules are replaced: only a folder that can be one is taken, not
// a mistyped path that names another folder of the machine (which holds folders).
void checkDownloadFolder(const QString& folder) {
    // Native separators are for the messages only; the checks use the path as given.
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir::isAbsolutePath(folder))
        throw SettingsError(QStringLiteral("Le dossier de téléchargement « %1 » doit être donné "
                                           "par son chemin complet.")
                                .arg(shown));
    // Only folders count: files inside do not matter, and a folder that does not exist yet lists
    // nothing and passes. Hidden and system ones are asked for explicitly, as entryList() would
    // otherwise leave them out.
    if (!QDir(folder)
             .entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
             .isEmpty())
        throw SettingsError(QStringLiteral("Le dossier %1 contient des dossiers : ce n'est pas "
                                           "un dossier de téléchargement des mises à jour, ses "
                                           "droits ne sont pas changés.")
                                .arg(shown));
}

} // namespace

QMap<QString, QString> systemSettingsFromArguments(const QStringList& arguments) {
    QMap<QString, QString> values;
    for (const QString& argument : arguments) {
        // Only the first "=" separates, so "UpdateInfoURL=a?b=c" gives the value "a?b=c". Index 0,
        // an empty key, is refused like a missing "=".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw SettingsError(
                QStringLiteral("« %1 » n'est pas un réglage : écrivez « Clé=valeur ».")
                    .arg(argument));
        const QString key = argument.left(equals);
        if (kSecretKeys.contains(key))
            throw SettingsError(QStringLiteral("Le réglage « %1 » est un secret : écrivez-le "
                                               "vous-même dans le fichier de configuration du "
                                               "système, jamais sur une ligne de commande.")
                                    .arg(key));
        if (!kSystemKeys.contains(key))
            throw SettingsError(QStringLiteral("« %1 » n'est pas un réglage du Tampileur (%2).")
                                    .arg(key, kSystemKeys.join(QStringLiteral(", "))));
        if (values.contains(key))
            throw SettingsError(QStringLiteral("Le réglage « %1 » est donné deux fois.").arg(key));
        const QString value = argument.mid(equals + 1);
        // An empty value is left out of the map, so "PublisherName=" does not clear the setting: a
        // line already in the file keeps its value.
        if (!value.isEmpty())
            values.insert(key, value);
    }
    return values;
}

void writeSystemSettings(const QString& file, const QMap<QString, QString>& values) {
    const QString shownFile = QDir::toNativeSeparators(file);
    try {
        // The file's folder is prepared before the file is read or replaced.
        SystemFolders::makeAdministered(QFileInfo(file).path());
        const QString downloads = values.value(QStringLiteral("UpdateDownloadFolder"));
        // Without this key value() returns an empty text, and no download folder is touched. When
        // it is given, the check must come before makeDropFolder(), which changes the folder's
        // access.
        if (!downloads.isEmpty()) {
            checkDownloadFolder(downloads);
            SystemFolders::makeDropFolder(downloads);
        }
        // The whole new text is ready before replace() is called, so a refused line or value
        // leaves the file as it was. The folder changes above are not undone.
        const QByteArray text = settingsTextWith(currentText(file), values);
        AtomicFile::replace(file, text, AtomicFile::NewFileAccess::ReadableByAll);
    } catch (const SettingsTextError& error) {
        // Has to be caught before std::runtime_error, its base class. The parser's messages end
        // without a full stop, so this text adds one.
        throw SettingsError(QStringLiteral("Le fichier de configuration %1 n'est pas modifié : "
                                           "%2.")
                                .arg(shownFile, QString::fromUtf8(error.what())));
    } catch (const SettingsError&) {
        // Already worded for the user, as in currentText() and checkDownloadFolder(), so it passes
        // on without a second introduction.
        throw;
    } catch (const std::runtime_error& error) {
        throw SettingsError(QStringLiteral("Le fichier de configuration %1 n'est pas modifié : "
                                           "%2")
                                .arg(shownFile, QString::fromUtf8(error.what())));
    }
}
