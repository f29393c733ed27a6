/*
 * Add records each control's rectangle once, and Apply recomputes every control from that record,
 * so repeated Apply calls never add growth on growth.
 */
#include "app/qt/anchors.h"

#include <QWidget>
#include <algorithm>

namespace velmora {

void Anchors::Add(QWidget* control, unsigned edges) {
  anchored_.push_back(Anchored{control, control->geometry(), edges});
}

void Anchors::Apply(QSize client) const {
  const int grownWidth = client.width() - reference_.width();
  const int grownHeight = client.height() - reference_.height();
  for (const Anchored& a : anchored_) {
    const int width =
        (a.Edges & kRight) != 0 ? a.Designed.width() + grownWidth : a.Designed.width();
    const int height =
        (a.Edges & kBottom) != 0 ? a.Designed.height() + grownHeight : a.Designed.height();
    // With reference 400x300 and client 500x280, a right-and-bottom control of 380x200 becomes
    // 480x180; a negative size clamps to zero.
    a.Control->setGeometry(a.Designed.x(), a.Designed.y(), std::max(width, 0), std::max(height, 0));
  }
}

}  // namespace velmora
