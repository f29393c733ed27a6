#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_era_text_service.h"
#include "platform/win32/win32_file_services.h"
#include "platform/win32/win32_locale_source.h"
#include "support/counting_locale_source.h"
#include "support/shell_drop.h"
#include "unit1.h"
#include "velmora_program.h"

namespace velmora::win32::testing {

// The program as it starts, in this test process: the regional values loaded, the application
// object with its hidden window, Form1 created and shown; each test drives it by messages
// through the same message handling as the program's loop.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::make_unique<VelmoraProgram>(locale_, eras_, files_, PixelsPerInch());
    program_->Start();
    ASSERT_NE(Form1, nullptr);
    if (ShowAtStart()) {
      program_->App().ShowMainForm(SW_SHOWNORMAL);
      SetForegroundWindow(Form1->Handle());
    }
    Pump();
  }
  void TearDown() override { program_.reset(); }

  virtual int PixelsPerInch() const { return ScreenPixelsPerInch(); }
  virtual bool ShowAtStart() const { return true; }

  TApplication& App() { return program_->App(); }
  HWND Window() const { return Form1->Handle(); }

  // Handles what is queued, a few rounds, so that messages posted while handling are handled too.
  void Pump() {
    for (int round = 0; round < 5; ++round) {
      App().ProcessMessages();
      Sleep(5);
    }
  }

  // Drops paths on the window as the shell does: the files-dropped message with a drop handle,
  // posted to the window's queue.
  HDROP Drop(const std::vector<std::string>& paths) {
    HDROP drop = MakeShellDrop(paths);
    PostMessageA(Window(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    Pump();
    return drop;
  }

  std::vector<std::string> ListEntries() const {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < Form1->ListBox1->Count(); ++i) {
      entries.push_back(Form1->ListBox1->Item(i));
    }
    return entries;
  }

  Win32LocaleSource realLocale_;
  CountingLocaleSource locale_{realLocale_};
  Win32EraTextService eras_;
  Win32FileServices files_;
  std::unique_ptr<VelmoraProgram> program_;
};

// Bounds of a child window in its parent's client area.
inline Bounds BoundsOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return Bounds{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

inline SIZE ClientSize(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return SIZE{rect.right, rect.bottom};
}

inline std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Gives the window a client area of width × height.
inline void SetClientSize(HWND window, int width, int height) {
  RECT frame = {0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace velmora::win32::testing
