#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace velmora {

// Keeps controls at their designed distances from the right and bottom edges of their parent's
// client area, as the layout was drawn at a reference size. A control anchored left and right
// grows with the width, one anchored top and bottom with the height; an edge that is not
// anchored keeps its position. Nothing has a minimum: a client area smaller than the fixed part
// of the layout gives a control no width or height at all.
class Anchors {
 public:
  enum Edge : unsigned { kRight = 1U, kBottom = 2U };

  explicit Anchors(QSize reference) : reference_(reference) {}

  // Takes control's present geometry as its designed one.
  void Add(QWidget* control, unsigned edges);
  void Apply(QSize client) const;

 private:
  struct Anchored {
    QWidget* Control;
    QRect Designed;
    unsigned Edges;
  };
  QSize reference_;
  std::vector<Anchored> anchored_;
};

}  // namespace velmora
