/*
 * Wraps a native child window so that a control can be configured before its window exists. Until
 * then, the text and the enabled state are kept in initialText_ and initialEnabled_, and
 * CreateHandle applies them when it creates the window. CreateHandle stores this in the window's
 * user data and subclasses the window with SubclassProc. SubclassProc sends each message to the
 * virtual WndProc inside TApplication::Guarded, and DefaultHandling passes messages on to the
 * saved class procedure. Children are created after their parent, as windows inside it.
 */
#include "framework/control.h"

#include <algorithm>
#include <utility>

#include "framework/application.h"
#include "framework/layout_scaling.h"

namespace velmora::win32 {

TControl::TControl(std::string name, const Bounds& bounds, unsigned anchors)
    : name_(std::move(name)), design_(bounds), anchors_(anchors) {}

TControl::~TControl() {
  // The user data is cleared first, so messages sent while the window is destroyed find no object
  // and go to DefWindowProcA.
  if (handle_ != nullptr && IsWindow(handle_)) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
}

std::string TControl::Text() const {
  if (handle_ == nullptr) return initialText_;
  const int length = GetWindowTextLengthA(handle_);
  // One byte more than the length, for the terminator GetWindowTextA writes.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(handle_, text.data(), length + 1);
  // The string is cut to what was really copied: 0 on failure, or fewer if the text shrank between
  // the two calls.
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

void TControl::SetText(const std::string& text) {
  // The text is kept even once the window exists, so Text() returns it again after the window is
  // gone.
  initialText_ = text;
  if (handle_ != nullptr) SetWindowTextA(handle_, text.c_str());
}

bool TControl::Enabled() const {
  return handle_ == nullptr ? initialEnabled_ : IsWindowEnabled(handle_) != FALSE;
}

void TControl::SetEnabled(bool enabled) {
  initialEnabled_ = enabled;
  if (handle_ != nullptr) EnableWindow(handle_, enabled);
}

void TControl::ScaleBy(int textHeight) {
  // Each edge is scaled, not the width or height, so two controls that share an edge still meet
  // after rounding.
  const int left = ScaleEdge(design_.Left, textHeight);
  const int top = ScaleEdge(design_.Top, textHeight);
  const int right = ScaleEdge(design_.Right(), textHeight);
  const int bottom = ScaleEdge(design_.Bottom(), textHeight);
  design_ = Bounds{left, top, right - left, bottom - top};
  for (TControl* child : children_) child->ScaleBy(textHeight);
}

void TControl::SetDesignSize(int width, int height) {
  design_.Width = width;
  design_.Height = height;
  if (handle_ != nullptr) {
    SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TControl::CreateHandle(HWND parent, HFONT font) {
  font_ = font;
  const CreateParams params = MakeCreateParams();
  // A child paints only where no sibling above it lies, as the framework's windowed controls do:
  // the labels sit beneath the others, so one that its face makes run long runs under its
  // neighbour instead of painting over the neighbour's text.
  DWORD style = params.Style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
  // Comes from SetEnabled called before creation.
  if (!initialEnabled_) style |= WS_DISABLED;
  handle_ = CreateWindowExA(params.ExStyle, params.ClassName, initialText_.c_str(), style,
                            design_.Left, design_.Top, design_.Width, design_.Height, parent,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
  if (handle_ == nullptr) return;
  // Set before the subclassing, so the first message SubclassProc receives already finds the
  // object.
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  classProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::SubclassProc)));
  // FALSE: no redraw; the window is not painted yet.
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  AfterCreate();
  std::vector<TControl*> ordered = children_;
  // Stable, so children with the same tab order keep their AddChild order. Unlike the form's sort,
  // negative orders come first here.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    return a->TabOrder() < b->TabOrder();
  });
  for (TControl* child : ordered) child->CreateHandle(handle_, font);
}

void TControl::ApplyAnchors(int referenceWidth, int referenceHeight, int clientWidth,
                            int clientHeight) {
  if (handle_ == nullptr) return;
  const Bounds placed =
      AnchoredBounds(design_, anchors_, referenceWidth, referenceHeight, clientWidth, clientHeight);
  RECT now;
  GetWindowRect(handle_, &now);
  // GetWindowRect gives screen coordinates; both corners are mapped into the parent's client
  // coordinates to compare with the placed bounds.
  MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&now), 2);
  // The window is moved only when it is really off, which spares a redundant move and repaint.
  if (now.left != placed.Left || now.top != placed.Top || now.right - now.left != placed.Width ||
      now.bottom - now.top != placed.Height) {
    SetWindowPos(handle_, nullptr, placed.Left, placed.Top, placed.Width, placed.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LRESULT TControl::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(classProc_, handle_, message, wParam, lParam);
}

LRESULT TControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(message, wParam, lParam);
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The window goes; give it back its class procedure so that nothing of ours runs after.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->classProc_));
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    const LRESULT result = CallWindowProcA(self->classProc_, window, message, wParam, lParam);
    // The handle is gone, so the destructor and the accessors fall back to the kept state.
    self->handle_ = nullptr;
    return result;
  }
  return TApplication::Guarded([&] { return self->WndProc(message, wParam, lParam); });
}

}  // namespace velmora::win32
