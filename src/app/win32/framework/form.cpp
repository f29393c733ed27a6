/*
 * Builds top-level windows with a font and layout fitted to the screen's pixels per inch. A
 * derived form adds its controls with Own, may call FitToScreen, and only then is HandleNeeded
 * called, because both CreateParams and the controls' creation read the scaled sizes. HandleNeeded
 * passes the form through the creation data, and FormWindowProc binds it to the window at
 * WM_NCCREATE. From then on every message goes through WndProc. The number-dispatched handlers
 * come first; then anchoring on resize, focus restoring, session end and the application's
 * termination when the main window goes.
 */
#include "framework/form.h"

#include <algorithm>
#include <utility>

#include "framework/application.h"
#include "framework/layout_scaling.h"

namespace velmora::win32 {

namespace {

HFONT CreateWindowFont(int characterHeight) {
  LOGFONTA font = {};
  font.lfHeight = -characterHeight;  // negative: the character height, not the cell height
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
  return CreateFontIndirectA(&font);
}

// Measures with the screen's device context. The previous object is selected back in before the
// context is released.
int TextHeightOfZero(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(screen, "0", 1, &extent);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return extent.cy;
}

}  // namespace

TForm::TForm(TApplication& owner, std::string className, std::string caption, int clientWidth,
             int clientHeight, int pixelsPerInch)
    : owner_(owner),
      className_(std::move(className)),
      caption_(std::move(caption)),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight),
      pixelsPerInch_(pixelsPerInch) {
  // At the design density the fixed design height is used; otherwise it is derived from the
  // density. textHeight_ is always measured from the font actually created.
  fontCharacterHeight_ = pixelsPerInch_ == kDesignPixelsPerInch
                             ? kDesignFontCharacterHeight
                             : ScaledFontCharacterHeight(pixelsPerInch_);
  font_ = CreateWindowFont(fontCharacterHeight_);
  textHeight_ = TextHeightOfZero(font_);
}

TForm::~TForm() {
  // The controls' windows go with the window; destroy it first so that each control finds its
  // window gone.
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
  controls_.clear();
  // Deleted only after every window that was sent this font is destroyed.
  if (font_ != nullptr) DeleteObject(font_);
}

void TForm::FitToScreen() {
  // Nothing to scale when the factor is one. Each further call scales again, since the scaled
  // values replace the design ones.
  if (pixelsPerInch_ == kDesignPixelsPerInch || textHeight_ == kDesignTextHeight) return;
  clientWidth_ = ScaleEdge(clientWidth_, textHeight_);
  clientHeight_ = ScaleEdge(clientHeight_, textHeight_);
  // Only the top-level controls: ScaleBy carries the scaling down to their children.
  for (TControl* control : topLevel_) control->ScaleBy(textHeight_);
}

void TForm::CreateParams(TCreateParams& params) {
  params.Caption = caption_;
  params.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  params.ExStyle = WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
  RECT frame = {0, 0, clientWidth_, clientHeight_};
  // Turns the wanted client size into the outer window size for this style; FALSE: no menu bar.
  AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  params.Width = frame.right - frame.left;
  params.Height = frame.bottom - frame.top;
  // The main window of a program whose task-bar entry it holds is a window of its own with a
  // task-bar button; any other form belongs to the application's hidden window.
  if (owner_.MainFormOnTaskBar && owner_.MainForm() == nullptr) {
    params.WndParent = nullptr;
    params.ExStyle |= WS_EX_APPWINDOW;
  } else {
    params.WndParent = owner_.Handle();
  }
}

void TForm::RegisterFormClass(const std::string& className, HICON icon) {
  WNDCLASSA existing;
  // Each class name is registered once, with the icon given the first time.
  if (GetClassInfoA(GetModuleHandleA(nullptr), className.c_str(), &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &TForm::FormWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // By the WNDCLASS convention, a system colour index plus one stands for that colour's brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = className.c_str();
  RegisterClassA(&windowClass);
}

void TForm::HandleNeeded() {
  if (handle_ != nullptr) return;
  TCreateParams params;
  CreateParams(params);
  RegisterFormClass(className_, owner_.Icon());
  // The form itself goes in as the creation parameter; FormWindowProc sets handle_ from it, so
  // success is judged by handle_, not by the return value.
  CreateWindowExA(params.ExStyle, className_.c_str(), params.Caption.c_str(), params.Style,
                  params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr,
                  GetModuleHandleA(nullptr), this);
  if (handle_ == nullptr) return;
  // Controls are created in tab order: the dialog keys walk the windows in that order.
  std::vector<TControl*> ordered = topLevel_;
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    // Controls that take no focus are mapped past every real order, so they are created last; the
    // stable sort keeps their Own order.
    const int left = a->TabOrder() < 0 ? 1 << 30 : a->TabOrder();
    const int right = b->TabOrder() < 0 ? 1 << 30 : b->TabOrder();
    return left < right;
  });
  for (TControl* control : ordered) control->CreateHandle(handle_, font_);
}

void TForm::ApplyAnchors() {
  RECT client;
  GetClientRect(handle_, &client);
  for (TControl* control : topLevel_) {
    // The reference is the designed client size; the current client rectangle starts at 0,0, so
    // right and bottom are its width and height.
    control->ApplyAnchors(clientWidth_, clientHeight_, client.right, client.bottom);
  }
}

bool TForm::IsOurs(HWND window) const {
  // IsChild accepts any descendant, so the buttons inside a group box count too.
  return window != nullptr && (window == handle_ || IsChild(handle_, window));
}

bool TForm::DispatchByNumber(TMessage&) {
  return false;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  TMessage dispatched{message, wParam, lParam, 0};
  // A handled message returns the handler's Result, which starts at 0.
  if (DispatchByNumber(dispatched)) return dispatched.Result;

  switch (message) {
    case WM_SIZE:
      // A minimised window reports a zero client size, which would squeeze every anchored control.
      if (wParam != SIZE_MINIMIZED) ApplyAnchors();
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // The form's own window is not remembered: WM_SETFOCUS would only pass the focus on again.
        if (IsOurs(focus) && focus != handle_) focusedBeforeDeactivation_ = focus;
      } else if (HIWORD(wParam) == 0) {
        // Back to the control that had the focus, the first of the tab order at first.
        HWND target = focusedBeforeDeactivation_;
        if (target == nullptr || !IsWindow(target) || !IsWindowEnabled(target)) {
          target = activeControl_ != nullptr ? activeControl_->Handle() : nullptr;
        }
        if (target != nullptr) {
          SetFocus(target);
          // Returning here keeps DefWindowProcA from setting the focus to the form itself.
          return 0;
        }
      }
      break;
    case WM_SETFOCUS:
      if (activeControl_ != nullptr && activeControl_->Handle() != nullptr) {
        HWND target = focusedBeforeDeactivation_ != nullptr && IsWindow(focusedBeforeDeactivation_)
                          ? focusedBeforeDeactivation_
                          : activeControl_->Handle();
        // Hands the focus the form receives on to the remembered control, or else to the active
        // one.
        SetFocus(target);
        return 0;
      }
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // wParam nonzero: the session really ends; EndSession does not return.
      if (wParam != FALSE) owner_.EndSession();
      return 0;
    case WM_DESTROY:
      // Only the main window's end stops the message loop; other forms just close.
      if (owner_.MainForm() == this) owner_.Terminate();
      break;
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm::FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that come before WM_NCCREATE find no form and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* form = static_cast<TForm*>(created->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Unbound first, so nothing after this reaches the form through the window.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
    self->handle_ = nullptr;
    return result;
  }
  return TApplication::Guarded([&] { return self->WndProc(message, wParam, lParam); });
}

}  // namespace velmora::win32
