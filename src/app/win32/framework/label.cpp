#include "framework/label.h"

namespace velmora::win32 {

TControl::CreateParams TLabel::MakeCreateParams() const {
  // No SS_NOTIFY: the label is transparent to the mouse, so a drop on it finds the window.
  return {"STATIC", SS_LEFT | SS_NOPREFIX, 0};
}

void TLabel::AfterCreate() {
  const std::string text = Text();
  HDC dc = GetDC(Handle());
  HGDIOBJ previous = SelectObject(dc, Font());
  RECT extent = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
  SelectObject(dc, previous);
  ReleaseDC(Handle(), dc);
  SetDesignSize(extent.right - extent.left, extent.bottom - extent.top);
  // Beneath the other controls: where a face wider than the layout's makes a label run into its
  // neighbour, the neighbour stays whole. Labels take no focus, so the tab order is not touched.
  SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace velmora::win32
