#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/error_box_watcher.h"
#include "support/program_fixture.h"

namespace velmora::win32 {
namespace {

class ErrorBoxTest : public testing::ProgramTest {};

// The box belongs to the active window and takes the input from the program while it is open;
// afterwards the window is active again and the focus back where it was.
TEST_F(ErrorBoxTest, TheBoxIsModalAndTheFocusComesBack) {
  SetFocus(Form1->Edit1->Handle());
  ASSERT_EQ(GetActiveWindow(), Window());
  testing::SeenErrorBox seen;
  {
    testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window());
    App().ReportError("Disk full");
    seen = watcher.Result();
  }
  ASSERT_TRUE(seen.Seen);
  EXPECT_EQ(seen.Text, "Disk full.");
  EXPECT_EQ(seen.Title, App().Title());
  EXPECT_EQ(seen.Owner, Window());
  EXPECT_FALSE(seen.MainWindowEnabled);
  EXPECT_EQ(seen.Icon, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(IsWindowEnabled(Window()));
  EXPECT_EQ(GetActiveWindow(), Window());
  EXPECT_EQ(GetFocus(), Form1->Edit1->Handle());
}

// A mouse capture of the program is ended before the box comes up.
TEST_F(ErrorBoxTest, AMouseCaptureIsCancelled) {
  SetCapture(Form1->ListBox1->Handle());
  ASSERT_EQ(GetCapture(), Form1->ListBox1->Handle());
  testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window());
  App().ReportError("x");
  const testing::SeenErrorBox seen = watcher.Result();
  ASSERT_TRUE(seen.Seen);
  EXPECT_EQ(seen.Capture, nullptr);
}

class ErrorBoxWithoutActiveWindowTest : public testing::ProgramTest {
 protected:
  bool ShowAtStart() const override { return false; }
};

// With no active window the box belongs to the last active popup of the hidden window: the hidden
// window itself, which has none.
TEST_F(ErrorBoxWithoutActiveWindowTest, TheBoxBelongsToTheHiddenWindow) {
  ASSERT_EQ(GetActiveWindow(), nullptr);
  testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window());
  App().ReportError("");
  const testing::SeenErrorBox seen = watcher.Result();
  ASSERT_TRUE(seen.Seen);
  EXPECT_EQ(seen.Owner, App().Handle());
  EXPECT_EQ(seen.Text, "");
}

}  // namespace
}  // namespace velmora::win32
