/*
 * Drives the program's main window through its own message loop and checks how it behaves: tab
 * order, radio-button grouping, a disabled control, anchored resizing, closing, show commands and
 * a layout scaled for a larger font. Each fixture starts the program through testing::ProgramTest,
 * and each test posts or sends window messages, then calls Pump so they are handled before the
 * window's state is read. Focus, check marks and control bounds are read back through Win32 calls
 * and Form1's controls. ShowRequestTest and ScaledLayoutTest change only what the fixture does at
 * start: whether the window is shown, and the pixels per inch.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "framework/layout_scaling.h"
#include "support/program_fixture.h"

namespace velmora::win32 {
namespace {

using testing::BoundsOf;
using testing::ClientSize;
using testing::SetClientSize;

class WindowBehaviourTest : public testing::ProgramTest {
 protected:
  // The tab key as the user presses it, through the program's message handling.
  HWND PressTab(bool shift = false) {
    // The keys go to the focused control, since that is where the user's keystroke would land.
    HWND focus = GetFocus();
    if (shift) {
      BYTE keys[256];
      GetKeyboardState(keys);
      // The high bit marks a key as down in the thread's keyboard state, so the program's handling
      // of Tab sees Shift held as it reads that state.
      keys[VK_SHIFT] = 0x80;
      SetKeyboardState(keys);
    }
    // lParam as a real key-down carries it: repeat count 1 in the low word, scan code 0x0F above
    // it.
    PostMessageA(focus, WM_KEYDOWN, VK_TAB, 0x000F0001);
    // For the key-up, bits 30 and 31 are also set: the key was down before and is now being
    // released.
    PostMessageA(focus, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
    // Posted messages are handled only when Pump runs the queue, so the focus is read only after
    // that.
    Pump();
    // Shift is released again so that later key presses and later tests do not see it held.
    if (shift) {
      BYTE keys[256];
      GetKeyboardState(keys);
      keys[VK_SHIFT] = 0;
      SetKeyboardState(keys);
    }
    return GetFocus();
  }
};

// Only the checked radio button is a tab stop, so RadioButton1 is passed over, and Shift+Tab from
// ListBox1 goes back to RadioButton2.
TEST_F(WindowBehaviourTest, TabGoesThroughListBox1Edit1AndTheCheckedRadioButton) {
  ASSERT_EQ(GetFocus(), Form1->ListBox1->Handle());
  EXPECT_EQ(PressTab(), Form1->Edit1->Handle());
  EXPECT_EQ(PressTab(), Form1->RadioButton2->Handle());
  EXPECT_EQ(PressTab(), Form1->ListBox1->Handle());
  EXPECT_EQ(PressTab(true), Form1->RadioButton2->Handle());
}

TEST_F(WindowBehaviourTest, TabEntersTheFrameAtTheCheckedButton) {
  // Clicking RadioButton1 checks it, which makes it the frame's tab stop in place of RadioButton2.
  SendMessageA(Form1->RadioButton1->Handle(), BM_CLICK, 0, 0);
  Pump();
  SetFocus(Form1->ListBox1->Handle());
  EXPECT_EQ(PressTab(), Form1->Edit1->Handle());
  EXPECT_EQ(PressTab(), Form1->RadioButton1->Handle());
  EXPECT_EQ(PressTab(), Form1->ListBox1->Handle());
}

TEST_F(WindowBehaviourTest, CheckingOneRadioButtonClearsTheOther) {
  SendMessageA(Form1->RadioButton1->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(Form1->RadioButton1->Checked());
  EXPECT_FALSE(Form1->RadioButton2->Checked());
  // A second click on the button that is already checked leaves it checked; it does not toggle
  // off.
  SendMessageA(Form1->RadioButton1->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(Form1->RadioButton1->Checked());
  EXPECT_FALSE(Form1->RadioButton2->Checked());
  SendMessageA(Form1->RadioButton2->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(Form1->RadioButton1->Checked());
  EXPECT_TRUE(Form1->RadioButton2->Checked());
}

TEST_F(WindowBehaviourTest, TheDisabledFilterListTakesNoFocus) {
  // SetFocus does not move the focus to a disabled window, so the focus stays where it was.
  SetFocus(Form1->FilterListBox->Handle());
  EXPECT_NE(GetFocus(), Form1->FilterListBox->Handle());
}

TEST_F(WindowBehaviourTest, TheListBoxesFollowTheAnchorsAndNothingElseMoves) {
  const Bounds list = BoundsOf(Form1->ListBox1->Handle());
  const Bounds filter = BoundsOf(Form1->FilterListBox->Handle());
  const Bounds edit = BoundsOf(Form1->Edit1->Handle());
  const Bounds frame = BoundsOf(Form1->GroupBox1->Handle());
  const Bounds label = BoundsOf(Form1->Label5->Handle());

  // From the start size of 421 × 265 this adds 100 across and 50 down; only the anchored lists
  // take up the difference.
  SetClientSize(Window(), 521, 315);
  Pump();
  EXPECT_EQ(BoundsOf(Form1->ListBox1->Handle()),
            (Bounds{list.Left, list.Top, list.Width + 100, list.Height + 50}));
  EXPECT_EQ(BoundsOf(Form1->FilterListBox->Handle()),
            (Bounds{filter.Left, filter.Top, filter.Width, filter.Height + 50}));
  EXPECT_EQ(BoundsOf(Form1->Edit1->Handle()), edit);
  EXPECT_EQ(BoundsOf(Form1->GroupBox1->Handle()), frame);
  EXPECT_EQ(BoundsOf(Form1->Label5->Handle()), label);

  // Smaller than the fixed part of the layout: the anchored lists shrink to nothing, never less.
  SetClientSize(Window(), 100, 60);
  Pump();
  // ListBox1 ends 3 pixels short of the right edge (136 + 282 = 418) and 4 short of the bottom (80
  // + 181 = 261), so at 100 × 60 it would be 100 − 3 − 136 = −39 wide and 60 − 4 − 80 = −24 high;
  // both are held at 0.
  EXPECT_EQ(BoundsOf(Form1->ListBox1->Handle()), (Bounds{136, 80, 0, 0}));
  EXPECT_EQ(BoundsOf(Form1->FilterListBox->Handle()), (Bounds{4, 80, 129, 0}));

  // Going back to the start size gives the start bounds again, so the shrink to zero did not lose
  // the margins.
  SetClientSize(Window(), 421, 265);
  Pump();
  EXPECT_EQ(BoundsOf(Form1->ListBox1->Handle()), list);
}

TEST_F(WindowBehaviourTest, ClosingTheWindowEndsTheLoopWithExitStatus0) {
  PostMessageA(Window(), WM_CLOSE, 0, 0);
  // The WM_CLOSE is posted before Run starts, so it is the first message that Run's loop handles.
  EXPECT_EQ(program_->Run(SW_SHOWNORMAL), 0);
  EXPECT_TRUE(App().Terminated());
  EXPECT_FALSE(IsWindow(Window()));
}

class ShowRequestTest : public testing::ProgramTest {
 protected:
  // The window is not shown at start, so each test makes the first show request itself.
  bool ShowAtStart() const override { return false; }
};

TEST_F(ShowRequestTest, AMaximisedStartFillsTheScreenWithTheAnchoredLists) {
  App().ShowMainForm(SW_SHOWMAXIMIZED);
  Pump();
  EXPECT_TRUE(IsZoomed(Window()));
  const SIZE client = ClientSize(Window());
  EXPECT_GT(client.cx, 421);
  const Bounds list = BoundsOf(Form1->ListBox1->Handle());
  // The maximised list keeps the same margins as at the start size: 421 − 418 = 3 on the right and
  // 265 − 261 = 4 at the bottom.
  EXPECT_EQ(list.Right(), client.cx - 3);
  EXPECT_EQ(list.Bottom(), client.cy - 4);
  EXPECT_EQ(BoundsOf(Form1->FilterListBox->Handle()).Bottom(), client.cy - 4);
}

// Show command 7: the window opens minimised, without taking the activation, as a task-bar
// button; restoring it gives the window at its layout size.
TEST_F(ShowRequestTest, AMinimisedStartIsATaskBarButtonTheUserCanRestore) {
  App().ShowMainForm(SW_SHOWMINNOACTIVE);
  Pump();
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_TRUE(IsIconic(Window()));
  EXPECT_EQ(GetWindowLongPtrA(Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
  ShowWindow(Window(), SW_RESTORE);
  Pump();
  EXPECT_FALSE(IsIconic(Window()));
  const SIZE client = ClientSize(Window());
  EXPECT_EQ(client.cx, 421);
  EXPECT_EQ(client.cy, 265);
}

TEST_F(ShowRequestTest, AnyOtherRequestShowsTheWindowInTheOrdinaryWay) {
  // SW_SHOWMINIMIZED is not one of the two commands handled apart, so the window opens neither
  // minimised nor maximised.
  App().ShowMainForm(SW_SHOWMINIMIZED);
  Pump();
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_FALSE(IsIconic(Window()));
  EXPECT_FALSE(IsZoomed(Window()));
}

// On a screen of 144 pixels per inch the font's character height is 17 (16.5 taken away from
// zero), and every edge grows by the font's text height over 13.
class ScaledLayoutTest : public testing::ProgramTest {
 protected:
  int PixelsPerInch() const override { return 144; }
};

TEST_F(ScaledLayoutTest, EdgesFollowTheTextHeightOfTheLargerFont) {
  EXPECT_EQ(Form1->FontCharacterHeight(), 17);
  const int h = Form1->TextHeight();
  ASSERT_NE(h, 13) << "the larger font must write a taller text";
  EXPECT_EQ(ClientSize(Window()).cx, ScaleEdge(421, h));
  EXPECT_EQ(ClientSize(Window()).cy, ScaleEdge(265, h));
  // Each edge is scaled on its own and the width and height are taken as differences, so the
  // expected right and bottom edges are exactly ScaleEdge of the unscaled ones, whatever rounding
  // ScaleEdge does.
  const auto scaled = [h](Bounds b) {
    const int left = ScaleEdge(b.Left, h), top = ScaleEdge(b.Top, h);
    return Bounds{left, top, ScaleEdge(b.Right(), h) - left, ScaleEdge(b.Bottom(), h) - top};
  };
  EXPECT_EQ(BoundsOf(Form1->ListBox1->Handle()), scaled({136, 80, 282, 181}));
  EXPECT_EQ(BoundsOf(Form1->Edit1->Handle()), scaled({136, 36, 165, 21}));
  EXPECT_EQ(BoundsOf(Form1->RadioButton2->Handle()), scaled({80, 4, 69, 17}));
  // The anchors keep the scaled distances.
  const SIZE client = ClientSize(Window());
  SetClientSize(Window(), client.cx + 40, client.cy + 30);
  Pump();
  const Bounds list = BoundsOf(Form1->ListBox1->Handle());
  // The right margin after the resize is the scaled distance between the client width, 421, and
  // ListBox1's right edge, 418. The bottom margin is the same with 265 and 80 + 181 = 261.
  EXPECT_EQ(list.Right(), client.cx + 40 - (ScaleEdge(421, h) - ScaleEdge(418, h)));
  EXPECT_EQ(list.Bottom(), client.cy + 30 - (ScaleEdge(265, h) - ScaleEdge(261, h)));
}

}  // namespace
}  // namespace velmora::win32
