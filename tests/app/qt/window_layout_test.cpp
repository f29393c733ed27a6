// The window as laid out: every control's parent, place, size, text and state, the font, the
// anchors when the window is resized or maximised, the tab order and the radio group.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/qt/list_box_items.h"
#include "form_fixture.h"

namespace velmora::testing {
namespace {

// The display text of column 0 of each row, in model order.
QStringList Items(const QListView& list) {
  QStringList items;
  for (int i = 0; i < list.model()->rowCount(); ++i) {
    items << list.model()->index(i, 0).data().toString();
  }
  return items;
}

// Each control class is tried in turn. A list's items are joined with '|' to match
// LayoutRow::Text, and any other class gives "?", which no row expects.
QString TextOf(const QWidget& control) {
  if (auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->text();
  if (auto* button = qobject_cast<const QRadioButton*>(&control)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(&control)) return box->title();
  if (auto* list = qobject_cast<const QListView*>(&control)) return Items(*list).join('|');
  return QStringLiteral("?");
}

struct LayoutRow {
  const char* Name;
  // A function of the form rather than a pointer, so one static table serves each test's fresh
  // window.
  std::function<QWidget*(TForm1&)> Control;
  const char* ClassName;
  const char* Parent;  // "window" or a control's name
  QRect Geometry;      // for a label, its width and height are its text's
  const char* Text;    // list items joined by "|"
  bool Enabled;
};

// The table is built once, on first use. The order of rows is the order the checks below walk.
const std::vector<LayoutRow>& Layout() {
  static const std::vector<LayoutRow> rows = {
      {"Label4", [](TForm1& f) { return f.Label4; }, "QLabel", "window", QRect(8, 8, 104, 13),
       "ファイルドロップを行うと", true},
      {"GroupBox1", [](TForm1& f) { return f.GroupBox1; }, "QGroupBox", "window",
       QRect(116, 4, 157, 25), "", true},
      {"RadioButton1", [](TForm1& f) { return f.RadioButton1; }, "QRadioButton", "GroupBox1",
       QRect(4, 4, 73, 17), "作成日時", true},
      {"RadioButton2", [](TForm1& f) { return f.RadioButton2; }, "QRadioButton", "GroupBox1",
       QRect(80, 4, 69, 17), "更新日時", true},
      {"Label5", [](TForm1& f) { return f.Label5; }, "QLabel", "window", QRect(280, 8, 125, 13),
       "でファイル名を変更します。", true},
      {"Label2", [](TForm1& f) { return f.Label2; }, "QLabel", "window", QRect(8, 40, 120, 13),
       "ファイル名フォーマット形式", true},
      {"Edit1", [](TForm1& f) { return f.Edit1; }, "QLineEdit", "window", QRect(136, 36, 165, 21),
       "yyyymmddhhnnss", true},
      {"Label3", [](TForm1& f) { return f.Label3; }, "QLabel", "window", QRect(304, 40, 106, 13),
       "(formatdatetime依存)", true},
      {"Label1", [](TForm1& f) { return f.Label1; }, "QLabel", "window", QRect(4, 64, 60, 13),
       "対象拡張子", false},
      {"FilterListBox", [](TForm1& f) { return f.FilterListBox; }, "QListView", "window",
       QRect(4, 80, 129, 181), "bmp|jpg|png", false},
      {"ListBox1", [](TForm1& f) { return f.ListBox1; }, "QListView", "window",
       QRect(136, 80, 282, 181), "", true},
  };
  return rows;
}

class LayoutTest : public FormTest {};

TEST_F(LayoutTest, WindowHasItsCaptionClientSizeAndFont) {
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Velmora"));
  // This is the widget's own size, without the window-system frame. The anchor margins below are
  // worked out from it.
  EXPECT_EQ(Form().size(), QSize(421, 265));
  // The size is set in pixels, not points, so it does not change with the screen's resolution.
  EXPECT_EQ(Form().font().pixelSize(), 11);
  EXPECT_FALSE(Form().font().bold());
  EXPECT_FALSE(Form().font().italic());
  EXPECT_EQ(Form().font().families().value(0), QStringLiteral("Tahoma"));
  // Either the window has no icon of its own and shows the application's, or it holds that very
  // icon, since equal cache keys mean the same QIcon data.
  EXPECT_TRUE(Form().windowIcon().isNull() ||
              Form().windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_EQ(QApplication::windowIcon().availableSizes().size(), 4);
}

// For each row, it checks class, parent, text, enabled state, visibility and font, then the
// geometry. SCOPED_TRACE names the row in any failure.
TEST_F(LayoutTest, EveryControlStandsWhereTheLayoutPutsIt) {
  std::vector<QWidget*> seen;
  for (const LayoutRow& row : Layout()) {
    SCOPED_TRACE(row.Name);
    QWidget* control = row.Control(Form());
    ASSERT_NE(control, nullptr);
    seen.push_back(control);
    EXPECT_STREQ(control->metaObject()->className(), row.ClassName);
    const std::string parent =
        std::string(row.Parent) == "window" ? std::string("window") : std::string(row.Parent);
    // "window" means the form itself. Any other name is taken to be GroupBox1, the only container
    // in the table.
    if (parent == "window") {
      EXPECT_EQ(control->parentWidget(), &Form());
    } else {
      EXPECT_EQ(control->parentWidget(), Form().GroupBox1);
    }
    EXPECT_EQ(TextOf(*control), QString::fromUtf8(row.Text));
    EXPECT_EQ(control->isEnabled(), row.Enabled);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->font().pixelSize(), 11) << "every control uses the window's font";
    EXPECT_EQ(control->font().families(), Form().font().families());
    // Labels size themselves to their text, so only their position is exact. The width may run up
    // to 2 pixels past the text's advance, and the height is one line of the font.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A label sizes itself to its text in the window's font.
      EXPECT_EQ(control->pos(), row.Geometry.topLeft());
      const QFontMetrics metrics(control->font());
      EXPECT_GE(control->width(), metrics.horizontalAdvance(label->text()));
      EXPECT_LE(control->width(), metrics.horizontalAdvance(label->text()) + 2);
      EXPECT_EQ(control->height(), metrics.height());
    } else {
      EXPECT_EQ(control->geometry(), row.Geometry);
    }
  }
  // Nothing else stands on the window.
  const auto children = Form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // The direct children of the window and of the frame together must equal the table's rows: 9 on
  // the window and 2 in the frame make 11. A list view's scroll bars and viewport are its own
  // children and are not counted.
  EXPECT_EQ(
      children.size() + Form().GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
      seen.size());
}

TEST_F(LayoutTest, InitialValues) {
  EXPECT_TRUE(Form().RadioButton2->isChecked());
  EXPECT_FALSE(Form().RadioButton1->isChecked());
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
  // Focus starts on ListBox1, which the tab-order tests rely on.
  EXPECT_EQ(QApplication::focusWidget(), Form().ListBox1);
  EXPECT_EQ(Form().ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(Form().ListBox1->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(Form().ListBox1->uniformItemSizes());
  EXPECT_TRUE(Form().FilterListBox->uniformItemSizes());
  // QLineEdit's default limit is 32767 characters, so at least 1 << 30 means the limit was raised
  // well past any pattern.
  EXPECT_GE(Form().Edit1->maxLength(), 1 << 30) << "no limit on the pattern's length";
  EXPECT_TRUE(Form().GroupBox1->title().isEmpty());
}

// Entries are appended through ItemsOf, the same way a drop fills the list.
TEST_F(LayoutTest, ListEntriesAreOneTextLineHigh) {
  ItemsOf(*Form().ListBox1).Append({"/tmp/a.jpg", "/tmp/b.jpg"});
  QListView& list = *Form().ListBox1;
  // Each row is 13 pixels high, so row n starts at 13 × n: row 1 at 13, and the filter's row 2 at
  // 26.
  EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).height(), 13);
  EXPECT_EQ(list.visualRect(list.model()->index(1, 0)).top(), 13);
  QListView& filter = *Form().FilterListBox;
  EXPECT_EQ(filter.visualRect(filter.model()->index(2, 0)).top(), 26);
}

// Only controls placed directly on the window are compared. The radio buttons' geometry is
// relative to the frame and would be compared in the wrong coordinates.
TEST_F(LayoutTest, NoControlOverlapsAnother) {
  // Labels size themselves to their text; a font with wider glyphs than the layout's may let one
  // run into the empty left margin of the frame, never onto a control that takes input.
  std::vector<std::pair<const char*, QRect>> boxes;
  for (const LayoutRow& row : Layout()) {
    QWidget* control = row.Control(Form());
    if (control->parentWidget() != &Form()) continue;
    boxes.emplace_back(row.Name, control->geometry());
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      QRect a = boxes[i].second;
      QRect b = boxes[j].second;
      // In the layout, Label4 ends at 8 + 104 = 112, before the frame's 116. A wider font may push
      // it into the frame's margin, so for this pair only the first button is kept clear.
      const bool labelAndFrame =
          (std::string(boxes[i].first) == "Label4" && std::string(boxes[j].first) == "GroupBox1") ||
          (std::string(boxes[j].first) == "Label4" && std::string(boxes[i].first) == "GroupBox1");
      if (labelAndFrame) {
        // The button's rectangle is moved into window coordinates by the frame's position: (4, 4)
        // + (116, 4) = (120, 8).
        const QRect firstButton =
            Form().RadioButton1->geometry().translated(Form().GroupBox1->pos());
        EXPECT_FALSE(Form().Label4->geometry().intersects(firstButton));
        continue;
      }
      EXPECT_FALSE(a.intersects(b)) << boxes[i].first << " and " << boxes[j].first;
    }
  }
}

// A client size, and where the two list boxes must stand at that size.
struct ResizeCase {
  QSize Client;
  QRect ListBox1;
  QRect FilterListBox;
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
  *out << c.Client.width() << "x" << c.Client.height();
}

class AnchorTest : public FormTest, public ::testing::WithParamInterface<ResizeCase> {};

// The margins come from the layout: ListBox1 keeps 421 − 136 − 282 = 3 pixels to the right edge,
// and both lists keep 265 − 80 − 181 = 4 to the bottom. At 521 wide, that gives a width of 521 − 3
// − 136 = 382.
TEST_P(AnchorTest, OnlyTheListBoxesFollowTheRightAndBottomEdges) {
  std::vector<QRect> fixedBefore;
  const std::vector<QWidget*> fixedControls = {
      Form().Label1, Form().Label2,    Form().Label3,       Form().Label4,      Form().Label5,
      Form().Edit1,  Form().GroupBox1, Form().RadioButton1, Form().RadioButton2};
  // The fixed controls' geometry is recorded before the resize, so the loop below can show none of
  // them moved.
  for (QWidget* control : fixedControls) fixedBefore.push_back(control->geometry());

  Form().resize(GetParam().Client);
  EXPECT_EQ(Form().size(), GetParam().Client);
  EXPECT_EQ(Form().ListBox1->geometry(), GetParam().ListBox1);
  EXPECT_EQ(Form().FilterListBox->geometry(), GetParam().FilterListBox);
  for (std::size_t i = 0; i < fixedControls.size(); ++i) {
    EXPECT_EQ(fixedControls[i]->geometry(), fixedBefore[i])
        << fixedControls[i]->objectName().toStdString();
  }
  // And back: the layout's own size gives the layout's own places.
  Form().resize(421, 265);
  EXPECT_EQ(Form().ListBox1->geometry(), QRect(136, 80, 282, 181));
  EXPECT_EQ(Form().FilterListBox->geometry(), QRect(4, 80, 129, 181));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AnchorTest,
    ::testing::Values(
        // 100 pixels wider: ListBox1 100 wider, nothing moves.
        ResizeCase{QSize(521, 265), QRect(136, 80, 382, 181), QRect(4, 80, 129, 181)},
        // 50 pixels taller: both list boxes 50 taller.
        ResizeCase{QSize(421, 315), QRect(136, 80, 282, 231), QRect(4, 80, 129, 231)},
        // Narrower and lower.
        ResizeCase{QSize(321, 200), QRect(136, 80, 182, 116), QRect(4, 80, 129, 116)},
        // Smaller than the fixed part: no size below nothing.
        ResizeCase{QSize(100, 60), QRect(136, 80, 0, 0), QRect(4, 80, 129, 0)}));

TEST_F(LayoutTest, MaximisedTheListBoxesFillTheLargerClientArea) {
  Form().showMaximized();
  // Maximising goes through the window system and completes later, so QTRY_VERIFY keeps running
  // the event loop until the state and then the size change.
  QTRY_VERIFY(Form().isMaximized());
  QTRY_VERIFY(Form().size() != QSize(421, 265));
  const QSize client = Form().size();
  // These are the same 3 and 4 pixel margins as in the resize cases, measured against the
  // maximised size.
  EXPECT_EQ(Form().ListBox1->geometry(),
            QRect(136, 80, client.width() - 3 - 136, client.height() - 4 - 80));
  EXPECT_EQ(Form().FilterListBox->geometry(), QRect(4, 80, 129, client.height() - 4 - 80));
  EXPECT_EQ(Form().Edit1->geometry(), QRect(136, 36, 165, 21));
  // Restoring must bring back both the original size and the original list geometry.
  Form().showNormal();
  QTRY_COMPARE(Form().size(), QSize(421, 265));
  EXPECT_EQ(Form().ListBox1->geometry(), QRect(136, 80, 282, 181));
}

// Tab skips the labels, the frame and the disabled FilterListBox. Within the frame it stops only
// on the checked button, RadioButton2, and after it wraps back to ListBox1.
TEST_F(LayoutTest, TabGoesFromListBox1ToEdit1ToTheCheckedButtonAndBack) {
  ASSERT_EQ(QApplication::focusWidget(), Form().ListBox1);
  const std::vector<QWidget*> order = {Form().Edit1, Form().RadioButton2, Form().ListBox1,
                                       Form().Edit1};
  for (QWidget* expected : order) {
    // The key goes to whichever widget holds focus, so each step starts where the previous one
    // ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected)
        << "got " << QApplication::focusWidget()->metaObject()->className();
  }
}

// Once RadioButton1 is checked, it becomes the frame's tab stop both forwards from Edit1 and
// backwards from ListBox1.
TEST_F(LayoutTest, TabEntersTheFrameAtWhicheverButtonIsChecked) {
  QTest::mouseClick(Form().RadioButton1, Qt::LeftButton);
  ASSERT_TRUE(Form().RadioButton1->isChecked());
  Form().Edit1->setFocus();
  QTest::keyClick(Form().Edit1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form().RadioButton1);
  QTest::keyClick(Form().RadioButton1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form().ListBox1);
  QTest::keyClick(Form().ListBox1, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Form().RadioButton1);
}

TEST_F(LayoutTest, ExactlyOneRadioButtonIsChecked) {
  struct Step {
    QRadioButton* Click;
    bool FirstChecked;
  };
  // Clicking a button that is already checked leaves it checked (the second and fourth steps), so
  // one of the two is always checked.
  const std::vector<Step> steps = {{Form().RadioButton1, true},
                                   {Form().RadioButton1, true},
                                   {Form().RadioButton2, false},
                                   {Form().RadioButton2, false},
                                   {Form().RadioButton1, true}};
  for (const Step& step : steps) {
    QTest::mouseClick(step.Click, Qt::LeftButton);
    EXPECT_EQ(Form().RadioButton1->isChecked(), step.FirstChecked);
    EXPECT_EQ(Form().RadioButton2->isChecked(), !step.FirstChecked);
  }
}

TEST_F(LayoutTest, ArrowKeysMoveTheCheckWithinTheFrame) {
  Form().RadioButton2->setFocus();
  // Left moves both the focus and the check to RadioButton1, as auto-exclusive radio buttons in
  // one parent do.
  QTest::keyClick(Form().RadioButton2, Qt::Key_Left);
  EXPECT_TRUE(Form().RadioButton1->isChecked());
  EXPECT_FALSE(Form().RadioButton2->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), Form().RadioButton1);
}

TEST_F(LayoutTest, TheDisabledListTakesNoFocusAndNoSelection) {
  // The point (10, 5) lies inside the first 13-pixel row, so an enabled list would both take focus
  // and select that row.
  QTest::mouseClick(Form().FilterListBox->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, 5));
  EXPECT_NE(QApplication::focusWidget(), Form().FilterListBox);
  EXPECT_FALSE(Form().FilterListBox->selectionModel()->hasSelection());
}

}  // namespace
}  // namespace velmora::testing
