#include "validation/store/StoreFile.h"

#include "platform/AtomicFile.h"
#include "validation/store/StoreErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The first bytes of every SQLite database image.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
// SQLite pages are at least this large, and images are whole pages.
constexpr qsizetype kSmallestPage = 512;
// Far above a store of two rows; a larger file is not read into memory.
constexpr qsizetype kLargestStore = 64 * 1024 * 1024;

using Cause = StoreOpenError::Cause;

} // namespace

StoreFile::StoreFile(const QString& path, const QString& password)
    : path_(path)
    , cipher_(password) {}

QByteArray StoreFile::readImage() const {
    const QFileInfo info(path_);
    if (!info.dir().exists())
        throw StoreOpenError(path_, Cause::MissingFolder,
                             QStringLiteral("le dossier « %1 » n'existe pas").arg(info.path()));
    // Writes never follow a link nor replace it (AtomicFile), so a store reached through one
    // could not be changed: refused here already, when the store is opened.
    if (info.isSymLink())
        throw StoreOpenError(path_, Cause::NotAStore,
                             QStringLiteral("c'est un lien symbolique ; la base doit être le "
                                            "fichier lui-même"));
    if (!info.exists())
        throw StoreOpenError(path_, Cause::MissingFile, QStringLiteral("le fichier n'existe pas"));
    if (!info.isFile())
        throw StoreOpenError(path_, Cause::NotAStore,
                             QStringLiteral("ce n'est pas un fichier ordinaire"));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreOpenError(
            path_, Cause::Unreadable,
            QStringLiteral("le fichier ne peut pas être lu (%1)").arg(file.errorString()));
    // Only regular files get here, so the size is known before reading: a file far too large
    // is refused unread.
    const qint64 size = file.size();
    if (size == 0)
        throw StoreOpenError(path_, Cause::NotAStore, QStringLiteral("le fichier est vide"));
    const QByteArray content = size > kLargestStore ? QByteArray() : file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreOpenError(
            path_, Cause::Unreadable,
            QStringLiteral("le fichier ne peut pas être lu (%1)").arg(file.errorString()));
    if (content.startsWith(kSqliteHeader))
        throw StoreOpenError(path_, Cause::NotAStore,
                             QStringLiteral("c'est une base SQLite non chiffrée, pas une base "
                                            "chiffrée du Tampileur"));
    if (content.isEmpty() || content.size() % kSmallestPage != 0)
        throw StoreOpenError(path_, Cause::NotAStore,
                             QStringLiteral("sa taille (%1 octets) n'est pas celle d'une base "
                                            "chiffrée du Tampileur")
                                 .arg(size));

    QByteArray image = cipher_.decrypt(content);
    // Without a key check in the format, a wrong key and a foreign file look the same: both
    // decrypt to bytes that are not an SQLite image.
    if (!image.startsWith(kSqliteHeader))
        throw StoreOpenError(path_, Cause::WrongPasswordOrNotAStore,
                             QStringLiteral("mot de passe incorrect ou fichier qui n'est pas une "
                                            "base du Tampileur"));
    return image;
}

void StoreFile::writeImage(const QByteArray& image) const {
    const QByteArray ciphertext = encrypted(image);
    try {
        AtomicFile::replace(path_, ciphertext);
    } catch (const AtomicFile::Error& error) {
        throw StoreError(QStringLiteral("La modification n'a pas pu être enregistrée dans la base "
                                        "du Tampileur : %1")
                             .arg(QString::fromUtf8(error.what())));
    }
}

void StoreFile::createWithImage(const QByteArray& image) const {
    const QByteArray ciphertext = encrypted(image);
    try {
        AtomicFile::create(path_, ciphertext);
    } catch (const AtomicFile::Error& error) {
        if (error.alreadyExists())
            throw StoreExistsError(path_);
        throw StoreError(QStringLiteral("La base du Tampileur n'a pas pu être créée : %1")
                             .arg(QString::fromUtf8(error.what())));
    }
}

QByteArray StoreFile::encrypted(const QByteArray& image) const {
    try {
        return cipher_.encrypt(image);
    } catch (const std::runtime_error& error) {
        throw StoreError(QStringLiteral("La base du Tampileur n'a pas pu être chiffrée : %1")
                             .arg(QString::fromUtf8(error.what())));
    }
}
