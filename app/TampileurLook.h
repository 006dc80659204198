#pragma once

#include "validation/workflow/ValidationDisplay.h"

#include <QColor>
#include <QFont>

// The validator's colours and fonts. Colours are given as the platform's colour integers (blue
// in the high byte) and converted here only. The named fonts are replaced by free ones embedded
// in the program's resources, so the windows look the same on every machine: Lato for "Gotham"
// and "Tahoma", Lato Black for "Gotham Black".
namespace TampileurLook {

QColor toQColor(TColor color);

QFont gotham(int pixelSize);
QFont gothamBlack(int pixelSize);
QFont tahoma(int pixelSize);

} // namespace TampileurLook
