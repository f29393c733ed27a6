#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>

#include "support/program_fixture.h"
#include "support/window_picture.h"

// Run under LANG=ja_JP.UTF-8 in a prefix that keeps Wine's own font fallback
// (VELMORA_WINE_FONTS=wine): Japanese text falls back to a fixed-width face, wider than the one
// the layout was made for, so some labels run into their neighbours.
namespace velmora::win32 {
namespace {

using testing::BoundsOf;
using testing::PartUnder;
using testing::Picture;
using testing::WindowSurface;

class WideFaceTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "not started under a Japanese locale";
    ProgramTest::SetUp();
  }

  // Everything painted anew, down to the last control.
  void Repaint() {
    RedrawWindow(Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
  }

  static void Show(std::initializer_list<TControl*> controls, bool shown) {
    for (TControl* control : controls) ShowWindow(control->Handle(), shown ? SW_SHOWNA : SW_HIDE);
  }
};

// A label that runs long runs under its neighbour: the neighbour's pixels are those it shows with
// the label hidden, so Edit1's text and RadioButton1's caption are drawn whole.
TEST_F(WideFaceTest, ALongLabelRunsUnderItsNeighbour) {
  const Bounds label2 = BoundsOf(Form1->Label2->Handle());
  const Bounds label4 = BoundsOf(Form1->Label4->Handle());
  ASSERT_GT(label2.Right(), BoundsOf(Form1->Edit1->Handle()).Left)
      << "the face is no wider than the layout's: Label2 ends at " << label2.Right();
  ASSERT_GT(label4.Right(), BoundsOf(Form1->GroupBox1->Handle()).Left)
      << "the face is no wider than the layout's: Label4 ends at " << label4.Right();

  Repaint();
  const Picture together = WindowSurface(Window());
  Show({Form1->Label2, Form1->Label4}, false);
  Repaint();
  const Picture alone = WindowSurface(Window());
  Show({Form1->Label2, Form1->Label4}, true);

  for (TControl* neighbour :
       {static_cast<TControl*>(Form1->Edit1), static_cast<TControl*>(Form1->RadioButton1)}) {
    const Picture whole = PartUnder(alone, Window(), neighbour->Handle());
    EXPECT_GT(testing::InkedPixels(whole), 0) << neighbour->Name() << " shows nothing";
    EXPECT_TRUE(PartUnder(together, Window(), neighbour->Handle()) == whole)
        << "a label paints over " << neighbour->Name();
  }
}

}  // namespace
}  // namespace velmora::win32
