#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace velmora::win32::testing {

// What an error box showed while it was open.
struct SeenErrorBox {
  bool Seen = false;
  std::string Title;
  std::string Text;
  HWND Owner = nullptr;
  bool MainWindowEnabled = true;
  bool OwnerEnabled = true;
  HWND Capture = nullptr;  // the program's mouse capture while the box was open
  UINT Icon = 0;
};

// Watches the program's user-interface thread from a thread of its own for a message box, notes
// what it shows and closes it with its OK button, as a user would; the program's thread is held
// in MessageBoxA meanwhile. Gives up after timeoutMs without a box.
class ErrorBoxWatcher {
 public:
  // closeMainWindowAfter: once the box is closed, close the main window too, as the user would
  // next (a close posted earlier would be handled inside the box's own loop).
  ErrorBoxWatcher(DWORD uiThread, HWND mainWindow, DWORD timeoutMs = 15000,
                  bool closeMainWindowAfter = false)
      : uiThread_(uiThread),
        mainWindow_(mainWindow),
        timeoutMs_(timeoutMs),
        closeMainWindowAfter_(closeMainWindowAfter) {
    thread_ = std::thread([this] { Watch(); });
  }
  ErrorBoxWatcher(const ErrorBoxWatcher&) = delete;
  ErrorBoxWatcher& operator=(const ErrorBoxWatcher&) = delete;
  ~ErrorBoxWatcher() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the watch to end (a box closed, or the time out) and gives what was seen.
  SeenErrorBox Result() {
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  static BOOL CALLBACK FindBox(HWND window, LPARAM lParam) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32770" && IsWindowVisible(window)) {
      *reinterpret_cast<HWND*>(lParam) = window;
      return FALSE;
    }
    return TRUE;
  }

  void Watch() {
    const DWORD start = GetTickCount();
    while (!stop_ && GetTickCount() - start < timeoutMs_) {
      HWND box = nullptr;
      EnumThreadWindows(uiThread_, &FindBox, reinterpret_cast<LPARAM>(&box));
      if (box != nullptr) {
        // Let the box finish coming up before reading it.
        Sleep(200);
        seen_.Seen = true;
        char text[1024] = {};
        GetWindowTextA(box, text, sizeof text);
        seen_.Title = text;
        std::string message;
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
          if (GetDlgCtrlID(child) == 0xFFFF) {
            char line[1024] = {};
            GetWindowTextA(child, line, sizeof line);
            message = line;
          }
          // The box's icon: a static showing the system's error icon.
          const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
          if ((style & SS_TYPEMASK) == SS_ICON &&
              reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) ==
                  LoadIconA(nullptr, IDI_ERROR)) {
            seen_.Icon = MB_ICONERROR;
          }
        }
        seen_.Text = message;
        seen_.Owner = GetWindow(box, GW_OWNER);
        seen_.MainWindowEnabled = IsWindowEnabled(mainWindow_) != FALSE;
        seen_.OwnerEnabled = seen_.Owner != nullptr && IsWindowEnabled(seen_.Owner) != FALSE;
        GUITHREADINFO state = {};
        state.cbSize = sizeof state;
        if (GetGUIThreadInfo(uiThread_, &state)) seen_.Capture = state.hwndCapture;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (closeMainWindowAfter_) {
          while (IsWindow(box) && GetTickCount() - start < timeoutMs_) Sleep(20);
          PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
        }
        return;
      }
      Sleep(50);
    }
  }

  DWORD uiThread_;
  HWND mainWindow_;
  DWORD timeoutMs_;
  bool closeMainWindowAfter_;
  std::atomic<bool> stop_{false};
  SeenErrorBox seen_;
  std::thread thread_;
};

}  // namespace velmora::win32::testing
