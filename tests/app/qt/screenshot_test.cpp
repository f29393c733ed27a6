// Draws the window as it opens into the README's screenshot, and checks that every text of the
// window has real glyphs: a set-up without a Japanese font would draw the labels as boxes.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QRadioButton>
#include <QRawFont>
#include <QTextLayout>
#include <utility>
#include <vector>

#include "form_fixture.h"

namespace velmora::testing {
namespace {

struct Drawn {
  QString Text;
  QFont Font;
};

std::vector<Drawn> TextsOf(TForm1& form) {
  std::vector<Drawn> texts;
  for (QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5}) {
    texts.push_back({label->text(), label->font()});
  }
  for (QRadioButton* button : {form.RadioButton1, form.RadioButton2}) {
    texts.push_back({button->text(), button->font()});
  }
  texts.push_back({form.Edit1->text(), form.Edit1->font()});
  const QAbstractItemModel& filter = *form.FilterListBox->model();
  for (int i = 0; i < filter.rowCount(); ++i) {
    texts.push_back({filter.index(i, 0).data().toString(), form.FilterListBox->font()});
  }
  return texts;
}

// The glyphs Qt would draw for text in font, with the fonts it falls back to for each script.
std::vector<std::pair<QRawFont, quint32>> GlyphsOf(const Drawn& drawn) {
  QTextLayout layout(drawn.Text, drawn.Font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<std::pair<QRawFont, quint32>> glyphs;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) glyphs.emplace_back(run.rawFont(), index);
  }
  return glyphs;
}

// The glyph checks hold the machine's fonts as much as the program: a machine without any
// Japanese face (a packager's build machine, say) draws boxes whatever the program does.
bool HasJapaneseFont() {
  return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

class ScreenshotTest : public FormTest {};

TEST_F(ScreenshotTest, EveryTextOfTheWindowHasItsGlyphs) {
  if (!HasJapaneseFont()) GTEST_SKIP() << "no font with Japanese glyphs is installed";
  for (const Drawn& drawn : TextsOf(Form())) {
    SCOPED_TRACE(drawn.Text.toStdString());
    const auto glyphs = GlyphsOf(drawn);
    ASSERT_FALSE(glyphs.empty());
    for (const auto& [font, index] : glyphs) {
      // Glyph 0 is a font's "missing glyph" box.
      EXPECT_NE(index, 0U) << "no glyph in " << font.familyName().toStdString();
    }
  }
}

TEST_F(ScreenshotTest, JapaneseTextsAreDrawnInAJapaneseFont) {
  if (!HasJapaneseFont()) GTEST_SKIP() << "no font with Japanese glyphs is installed";
  const QString japanese = Form().Label4->text();
  const auto glyphs = GlyphsOf({japanese, Form().Label4->font()});
  ASSERT_FALSE(glyphs.empty());
  for (const auto& [font, index] : glyphs) {
    EXPECT_TRUE(QFontDatabase::writingSystems(font.familyName()).contains(QFontDatabase::Japanese))
        << font.familyName().toStdString();
  }
}

TEST_F(ScreenshotTest, RendersTheWindowIntoTheReadme) {
  // Boxes in place of the labels would be no picture of the window.
  if (!HasJapaneseFont()) GTEST_SKIP() << "no font with Japanese glyphs is installed";
  const QPixmap shot = Form().grab();
  ASSERT_EQ(shot.size(), QSize(421, 265) * shot.devicePixelRatio());
  const QString path = QStringLiteral(VELMORA_SOURCE_DIR "/docs/screenshot.png");
  ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();
}

}  // namespace
}  // namespace velmora::testing
