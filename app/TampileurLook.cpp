#include "TampileurLook.h"

#include <QFontDatabase>

namespace {

const QString kFamily = QStringLiteral("Lato");

// Registers the embedded fonts once, the first time a window asks for one.
void loadEmbeddedFonts() {
    static const bool loaded = [] {
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Lato-Regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Lato-Black.ttf"));
        return true;
    }();
    Q_UNUSED(loaded);
}

QFont lato(int pixelSize, QFont::Weight weight) {
    loadEmbeddedFonts();
    QFont font(kFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QColor TampileurLook::ToQColor(TColor color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont TampileurLook::Gotham(int pixelSize) {
    return lato(pixelSize, QFont::Normal);
}

QFont TampileurLook::GothamBlack(int pixelSize) {
    return lato(pixelSize, QFont::Black);
}

QFont TampileurLook::Tahoma(int pixelSize) {
    return lato(pixelSize, QFont::Normal);
}
