#include "app/EmbeddedFont.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>

int addEmbeddedFont(const QString& resourcePath) {
    const QResource resource(resourcePath);
    // A compressed resource has to be expanded into memory anyway: Qt does that itself.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(resourcePath);
    // The resource's bytes live as long as the program: the font database may keep them.
    return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size())));
}
