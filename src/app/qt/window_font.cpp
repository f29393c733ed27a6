#include "app/qt/window_font.h"

#include <QStringList>

namespace velmora {

QFont WindowFont() {
  QFont font;
  // IPAPGothic is the proportional gothic of Debian's fonts-ipafont-gothic: its kana are as
  // narrow as the Japanese UI font the layout was measured with, so the labels keep their widths.
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic")});
  font.setStyleHint(QFont::SansSerif);
  // Pixels, not points: the layout is in device-independent pixels, and a point size would follow
  // the desktop's logical DPI setting instead of the screen's scale.
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

}  // namespace velmora
