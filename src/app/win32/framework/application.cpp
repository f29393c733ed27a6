#include "framework/application.h"

#include <commctrl.h>

#include <vector>

#include "core/errors/exception.h"
#include "framework/application_title.h"
#include "framework/error_box_text.h"
#include "framework/framework_strings.h"

namespace velmora::win32 {

TApplication* Application = nullptr;

namespace {

constexpr char kHiddenWindowClass[] = "TApplication";

struct DisabledWindows {
  HWND Owner = nullptr;
  std::vector<HWND> Windows;
};

BOOL CALLBACK DisableOne(HWND window, LPARAM lParam) {
  auto* disabled = reinterpret_cast<DisabledWindows*>(lParam);
  if (window != disabled->Owner && IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    disabled->Windows.push_back(window);
  }
  return TRUE;
}

bool IsWindowOfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

}  // namespace

TApplication::TApplication(const SystemLocale& locale) : locale_(locale) {
  Application = this;
  // The manifest asks for version 6 of the common controls; loading them here makes the standard
  // controls take the system's visual style.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  title_ = RunningApplicationTitle(locale_);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  icon_ = LoadIconA(instance, "MAINICON");
  if (icon_ == nullptr) icon_ = LoadIconA(nullptr, IDI_APPLICATION);
  taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &TApplication::HiddenWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon_;
  windowClass.lpszClassName = kHiddenWindowClass;
  RegisterClassA(&windowClass);
  // Never shown, and a tool window besides: it has no task-bar button of its own.
  CreateWindowExA(WS_EX_TOOLWINDOW, kHiddenWindowClass, title_.c_str(),
                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                  nullptr, nullptr, instance, this);
}

TApplication::~TApplication() {
  DestroyForms();
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
  UnregisterClassA(kHiddenWindowClass, GetModuleHandleA(nullptr));
  if (Application == this) Application = nullptr;
}

void TApplication::DestroyForms() {
  // Other forms first; the main window goes last. The program is ending already, so its going
  // posts no request to terminate.
  TForm* main = mainForm_;
  mainForm_ = nullptr;
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if (it->get() != main) it->reset();
  }
  forms_.clear();
}

void TApplication::ShowMainForm(int showCommand) {
  if (mainForm_ == nullptr) return;
  HWND window = mainForm_->Handle();
  switch (showCommand) {
    case SW_SHOWMAXIMIZED:
      ShowWindow(window, SW_SHOWMAXIMIZED);
      break;
    case SW_SHOWMINNOACTIVE:
      // Minimised to its task-bar button, not taking the activation from whoever has it; the
      // user restores it from there.
      ShowWindow(window, SW_SHOWMINNOACTIVE);
      break;
    default:
      ShowWindow(window, SW_SHOWNORMAL);
      break;
  }
  UpdateWindow(window);
}

void TApplication::Run(int showCommand) {
  ShowMainForm(showCommand);
  MSG message;
  while (!terminated_) {
    // GetMessageA waits while the queue is empty; there is no idle work of ours.
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    ProcessMessage(message);
  }
}

void TApplication::ProcessMessages() {
  MSG message;
  while (!terminated_ && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    ProcessMessage(message);
  }
}

void TApplication::ProcessMessage(MSG& message) {
  Guarded([&]() -> LRESULT {
    // The dialog keys of the main window: tab and shift+tab through its tab order, the arrows
    // within the radio group.
    HWND main = mainForm_ != nullptr ? mainForm_->Handle() : nullptr;
    if (main != nullptr && IsDialogMessageA(main, &message)) return 0;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return 0;
  });
}

void TApplication::Terminate() {
  if (terminated_) return;
  PostQuitMessage(0);
}

void TApplication::EndSession() {
  DestroyForms();
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
  ExitProcess(0);
}

void TApplication::HandleException(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) {
    ReportError(ours->Message());
  } else {
    ReportError(error.what());
  }
}

void TApplication::HandleEscaped(const std::exception* error) {
  if (Application == nullptr) return;
  if (error != nullptr) {
    Application->HandleException(*error);
  } else {
    Application->ReportError(framework_strings::kUnknownError);
  }
}

void TApplication::ReportError(const std::string& message) {
  HWND capture = GetCapture();
  if (capture != nullptr && IsWindowOfThisProcess(capture))
    SendMessageA(capture, WM_CANCELMODE, 0, 0);

  const std::string text = ErrorBoxText(message, locale_);
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  HWND owner = active != nullptr ? active : GetLastActivePopup(handle_);

  // While the box is open the program takes no input: the box disables its owner, and every
  // other window of the program is disabled here.
  DisabledWindows disabled;
  disabled.Owner = owner;
  EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&disabled));
  MessageBoxA(owner, text.c_str(), title_.c_str(), MB_ICONERROR | MB_OK);
  for (HWND window : disabled.Windows) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
  if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
}

LRESULT TApplication::HiddenWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE || (taskbarCreated_ != 0 && message == taskbarCreated_)) {
    // Whatever the notice names, the regional values are read again before anything else.
    if (OnSettingChange) OnSettingChange();
  }
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != FALSE) EndSession();
      return 0;
    case WM_CLOSE:
      // Closing the program is closing its main window.
      if (mainForm_ != nullptr) {
        PostMessageA(mainForm_->Handle(), WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TApplication::HiddenWindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* application = static_cast<TApplication*>(created->lpCreateParams);
    application->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(application));
  }
  auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return Guarded([&] { return self->HiddenWindowMessage(message, wParam, lParam); });
}

}  // namespace velmora::win32
