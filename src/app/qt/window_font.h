#pragma once

#include <QFont>

namespace velmora {

// The window's font: Tahoma with a character height of 11 pixels (8 points at 96 pixels per inch)
// where it is installed; otherwise the nearest the desktop has. The Japanese texts come from the
// first listed family that has their glyphs, as Windows links Tahoma to a Japanese UI font.
QFont WindowFont();

}  // namespace velmora
