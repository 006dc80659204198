#include "app/TampileurLook.h"

#include "app/AppButtonColors.h"
#include "app/EmbeddedFont.h"

#include <QFontDatabase>

namespace {

const QString kFamily = QStringLiteral("Lato");

// Registers the built-in fonts once, the first time a window asks for one, where the system
// has no font of that family: the system's files are used where they are, without a copy.
void loadEmbeddedFonts() {
    static const bool loaded = [] {
        if (!QFontDatabase::hasFamily(kFamily)) {
            addEmbeddedFont(QStringLiteral(":/fonts/Lato-Regular.ttf"));
            addEmbeddedFont(QStringLiteral(":/fonts/Lato-Black.ttf"));
        }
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
