#pragma once

namespace velmora::win32 {

// The edges of the parent to which a control keeps its distance.
enum Anchor : unsigned {
  akLeft = 1u << 0,
  akTop = 1u << 1,
  akRight = 1u << 2,
  akBottom = 1u << 3,
};

struct Bounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Where a control stands in a parent of clientWidth × clientHeight, given where it stood in the
// reference size. A control anchored to both opposite edges grows and shrinks with the parent;
// it never gets a negative size, even in a parent smaller than the fixed part of the layout.
Bounds AnchoredBounds(const Bounds& design, unsigned anchors, int referenceWidth,
                      int referenceHeight, int clientWidth, int clientHeight);

}  // namespace velmora::win32
