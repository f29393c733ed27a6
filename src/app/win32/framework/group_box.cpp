#include "framework/group_box.h"

namespace velmora::win32 {

namespace {

constexpr char kClassName[] = "TGroupBox";

// The system's group box is meant to stand beside its buttons, not to hold them (it neither
// clips nor paints children well), so the frame is a window class of its own.
void RegisterGroupBoxClass() {
  static const bool registered = [] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
  }();
  static_cast<void>(registered);
}

}  // namespace

TControl::CreateParams TGroupBox::MakeCreateParams() const {
  RegisterGroupBoxClass();
  // WS_EX_CONTROLPARENT: the dialog keys (tab, arrows) walk into the frame's buttons.
  return {kClassName, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
}

LRESULT TGroupBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Handle(), &paint);
      RECT frame;
      GetClientRect(Handle(), &frame);
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      // What the buttons ask of their parent is the window's to answer.
      return SendMessageA(GetParent(Handle()), message, wParam, lParam);
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

}  // namespace velmora::win32
