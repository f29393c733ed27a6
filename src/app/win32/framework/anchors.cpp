#include "framework/anchors.h"

#include <algorithm>

namespace velmora::win32 {

namespace {

// One axis: the near edge stays unless only the far edge is anchored; the far edge follows the
// parent's far edge when anchored.
void Place(int designNear, int designSize, bool nearAnchored, bool farAnchored, int reference,
           int client, int& nearOut, int& sizeOut) {
  const int farDistance = reference - (designNear + designSize);
  if (nearAnchored && farAnchored) {
    nearOut = designNear;
    sizeOut = std::max(0, client - farDistance - designNear);
  } else if (farAnchored) {
    nearOut = client - farDistance - designSize;
    sizeOut = designSize;
  } else {
    nearOut = designNear;
    sizeOut = designSize;
  }
}

}  // namespace

Bounds AnchoredBounds(const Bounds& design, unsigned anchors, int referenceWidth,
                      int referenceHeight, int clientWidth, int clientHeight) {
  Bounds result;
  Place(design.Left, design.Width, (anchors & akLeft) != 0, (anchors & akRight) != 0,
        referenceWidth, clientWidth, result.Left, result.Width);
  Place(design.Top, design.Height, (anchors & akTop) != 0, (anchors & akBottom) != 0,
        referenceHeight, clientHeight, result.Top, result.Height);
  return result;
}

}  // namespace velmora::win32
