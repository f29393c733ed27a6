#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "form1_layout.h"
#include "support/program_fixture.h"

namespace velmora::win32 {
namespace {

using testing::BoundsOf;
using testing::ClassOf;
using testing::ClientSize;

class StartUpTest : public testing::ProgramTest {};

TEST_F(StartUpTest, TheWindowIsAsTheLayoutSays) {
  char caption[64] = {};
  GetWindowTextA(Window(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Velmora");
  EXPECT_EQ(ClassOf(Window()), "TForm1");
  const SIZE client = ClientSize(Window());
  EXPECT_EQ(client.cx, 421);
  EXPECT_EQ(client.cy, 265);
  const LONG_PTR style = GetWindowLongPtrA(Window(), GWL_STYLE);
  for (LONG_PTR bit : {WS_THICKFRAME, WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_EQ(GetClassLongPtrA(Window(), GCLP_HBRBACKGROUND),
            static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
}

// The creation-parameters step adds WS_EX_ACCEPTFILES to what the form sets; the window holds the
// task-bar entry: no owner, a button of its own, while the hidden window has none.
TEST_F(StartUpTest, TheWindowAcceptsFilesAndHoldsTheTaskBarEntry) {
  const LONG_PTR exStyle = GetWindowLongPtrA(Window(), GWL_EXSTYLE);
  EXPECT_EQ(exStyle & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);
  EXPECT_EQ(exStyle & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(Window(), GW_OWNER), nullptr);
  HWND hidden = App().Handle();
  EXPECT_EQ(ClassOf(hidden), "TApplication");
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_EQ(GetWindowLongPtrA(hidden, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetParent(hidden), nullptr);
  // No control accepts files of its own: a drop anywhere on the window reaches the window.
  for (HWND child = GetWindow(Window(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    EXPECT_EQ(GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << ClassOf(child);
  }
}

// The hidden window's caption is the application title, from this test program's file name
// (win32_window_test.exe gives "win32_window_test").
TEST_F(StartUpTest, TheApplicationTitleFollowsTheProgramFile) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string name = path;
  name = name.substr(name.find_last_of('\\') + 1);
  name = name.substr(0, name.find('.'));
  EXPECT_EQ(App().Title(), name);
  char caption[MAX_PATH] = {};
  GetWindowTextA(App().Handle(), caption, sizeof caption);
  EXPECT_EQ(App().Title(), caption);
}

// The window has no icon of its own: it takes the program's MAINICON, which this test program
// carries as the program does.
TEST_F(StartUpTest, TheWindowUsesTheApplicationsIcon) {
  ASSERT_NE(App().Icon(), nullptr);
  EXPECT_EQ(App().Icon(), LoadIconA(GetModuleHandleA(nullptr), "MAINICON"));
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(Window(), GCLP_HICON)), App().Icon());
}

struct ExpectedControl {
  TControl* (*Get)();
  const char* Class;
  const char* Parent;  // the layout's name of the parent, nullptr for the window
  Bounds Position;
};

TEST_F(StartUpTest, ControlsStandWhereTheLayoutPutsThem) {
  const ExpectedControl expected[] = {
      {[]() -> TControl* { return Form1->ListBox1; }, "ListBox", nullptr, {136, 80, 282, 181}},
      {[]() -> TControl* { return Form1->FilterListBox; }, "ListBox", nullptr, {4, 80, 129, 181}},
      {[]() -> TControl* { return Form1->Edit1; }, "Edit", nullptr, {136, 36, 165, 21}},
      {[]() -> TControl* { return Form1->GroupBox1; }, "TGroupBox", nullptr, {116, 4, 157, 25}},
      {[]() -> TControl* { return Form1->RadioButton1; }, "Button", "GroupBox1", {4, 4, 73, 17}},
      {[]() -> TControl* { return Form1->RadioButton2; }, "Button", "GroupBox1", {80, 4, 69, 17}},
  };
  for (const ExpectedControl& e : expected) {
    TControl* control = e.Get();
    SCOPED_TRACE(control->Name());
    EXPECT_EQ(ClassOf(control->Handle()), e.Class);
    HWND parent = e.Parent == nullptr ? Window() : Form1->GroupBox1->Handle();
    EXPECT_EQ(GetParent(control->Handle()), parent);
    EXPECT_EQ(BoundsOf(control->Handle()), e.Position);
  }
  // Labels stand at their place and are as large as their text in the window's font.
  for (TLabel* label :
       {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5}) {
    SCOPED_TRACE(label->Name());
    EXPECT_EQ(ClassOf(label->Handle()), "Static");
    EXPECT_EQ(GetParent(label->Handle()), Window());
    const Bounds at = BoundsOf(label->Handle());
    HDC dc = GetDC(label->Handle());
    HGDIOBJ previous = SelectObject(dc, Form1->Font());
    const std::string text = label->Text();
    SIZE extent;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label->Handle(), dc);
    EXPECT_EQ(at.Width, extent.cx);
    EXPECT_EQ(at.Height, extent.cy);
  }
  EXPECT_EQ(BoundsOf(Form1->Label4->Handle()).Left, 8);
  EXPECT_EQ(BoundsOf(Form1->Label3->Handle()).Top, 40);
  EXPECT_EQ(BoundsOf(Form1->Label1->Handle()).Left, 4);
}

TEST_F(StartUpTest, ControlsHoldTheirInitialValues) {
  EXPECT_EQ(Form1->Edit1->Text(), "yyyymmddhhnnss");
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
  ASSERT_EQ(Form1->FilterListBox->Count(), 3u);
  EXPECT_EQ(Form1->FilterListBox->Item(0), "bmp");
  EXPECT_EQ(Form1->FilterListBox->Item(1), "jpg");
  EXPECT_EQ(Form1->FilterListBox->Item(2), "png");
  EXPECT_FALSE(Form1->FilterListBox->Enabled());
  EXPECT_FALSE(Form1->Label1->Enabled());
  for (TControl* control : std::vector<TControl*>{
           Form1->ListBox1, Form1->Edit1, Form1->Label2, Form1->Label3, Form1->Label4,
           Form1->Label5, Form1->GroupBox1, Form1->RadioButton1, Form1->RadioButton2}) {
    EXPECT_TRUE(control->Enabled()) << control->Name();
  }
  EXPECT_TRUE(Form1->RadioButton2->Checked());
  EXPECT_FALSE(Form1->RadioButton1->Checked());
  EXPECT_EQ(Form1->GroupBox1->Text(), "");
  // Texts, as the layout holds them (cp932 bytes; the Japanese window test reads them drawn).
  EXPECT_EQ(Form1->RadioButton1->Text(), "作成日時");
  EXPECT_EQ(Form1->RadioButton2->Text(), "更新日時");
  EXPECT_EQ(Form1->Label3->Text(), "(formatdatetime依存)");
  // One line of text a list item, 13 pixels high in the window's font.
  EXPECT_EQ(Form1->ListBox1->ItemHeight(), Form1->TextHeight());
}

TEST_F(StartUpTest, TheFocusStartsInListBox1) {
  EXPECT_EQ(GetFocus(), Form1->ListBox1->Handle());
}

// The edit box takes more than the system's default of 32,767 characters.
TEST_F(StartUpTest, Edit1SetsNoLimitOnItsText) {
  EXPECT_GT(SendMessageA(Form1->Edit1->Handle(), EM_GETLIMITTEXT, 0, 0), 32767);
}

TEST_F(StartUpTest, BothWindowsAgreeToTheEndOfTheSession) {
  EXPECT_EQ(SendMessageA(Window(), WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)),
            TRUE);
  EXPECT_EQ(SendMessageA(App().Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(IsWindow(Window()));
}

}  // namespace
}  // namespace velmora::win32
