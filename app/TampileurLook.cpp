#include "app/TampileurLook.h"

#include "app/AppButtonColors.h"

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

QColor TampileurLook::toQColor(TColor color) {
    // The program's one conversion of platform colour values (also the caption-bar button's).
    return ::toQColor(static_cast<std::int32_t>(color));
}

QFont TampileurLook::gotham(int pixelSize) {
    return lato(pixelSize, QFont::Normal);
}

QFont TampileurLook::gothamBlack(int pixelSize) {
    return lato(pixelSize, QFont::Black);
}

QFont TampileurLook::tahoma(int pixelSize) {
    return lato(pixelSize, QFont::Normal);
}
