#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/resource_strings.h"
#include "framework/application_title.h"
#include "support/error_box_watcher.h"
#include "support/program_fixture.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/window_picture.h"

// Run under LANG=ja_JP.UTF-8 and TZ=UTC: Wine's system is then Japanese, ANSI code page 932.
namespace velmora::win32 {
namespace {

using testing::Exists;
using testing::TempFolder;

class JapaneseWindowTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "not started under a Japanese locale";
    ProgramTest::SetUp();
  }

  std::string Photo(const std::string& path, WORD hour, WORD minute) {
    EXPECT_TRUE(testing::WriteWholeFile(path, "photo")) << path;
    EXPECT_TRUE(testing::SetAllStamps(path, testing::UtcFileTime(2024, 1, 5, hour, minute, 7)));
    return path;
  }
};

// The texts are cp932 bytes, spelled out here byte by byte, so the build's conversion of its
// UTF-8 sources is checked against the code page, not against itself.
TEST_F(JapaneseWindowTest, TheTextsAreCp932Bytes) {
  struct Text {
    TControl* Control;
    const char* Bytes;
  };
  const Text texts[] = {
      {Form1->Label4,
       "\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x68\x83\x8d\x83\x62\x83\x76\x82\xf0\x8d\x73\x82\xa4"
       "\x82\xc6"},
      {Form1->RadioButton1, "\x8d\xec\x90\xac\x93\xfa\x8e\x9e"},
      {Form1->RadioButton2, "\x8d\x58\x90\x56\x93\xfa\x8e\x9e"},
      {Form1->Label5,
       "\x82\xc5\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xf0\x95\xcf\x8d\x58\x82\xb5\x82\xdc"
       "\x82\xb7\x81\x42"},
      {Form1->Label2,
       "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x83\x74\x83\x48\x81\x5b\x83\x7d\x83\x62\x83\x67"
       "\x8c\x60\x8e\xae"},
      {Form1->Label3, "(formatdatetime\x88\xcb\x91\xb6)"},
      {Form1->Label1, "\x91\xce\x8f\xdb\x8a\x67\x92\xa3\x8e\x71"},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(t.Control->Text(), t.Bytes) << t.Control->Name();
  }
  EXPECT_STREQ(resource_strings::kDateEncodeError,
               "\x93\xfa\x95\x74\x82\xc9\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xc8\x82\xa2\x92\x6c"
               "\x82\xaa\x93\x6e\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd");
}

// The window's font draws the Japanese characters as glyphs of their own: a font without them
// would draw every one as the same empty box.
TEST_F(JapaneseWindowTest, TheJapaneseTextsAreDrawnAsGlyphs) {
  const std::vector<std::string> characters = {"\x8d\xec", "\x90\xac", "\x93\xfa",
                                               "\x8e\x9e", "\x83\x74", "\x91\xce"};
  std::vector<testing::Picture> drawn;
  for (const std::string& character : characters) {
    drawn.push_back(testing::DrawnText(character, Form1->Font()));
    EXPECT_GT(testing::InkedPixels(drawn.back()), 5);
  }
  for (std::size_t a = 0; a < drawn.size(); ++a) {
    for (std::size_t b = a + 1; b < drawn.size(); ++b) {
      EXPECT_FALSE(drawn[a] == drawn[b]) << a << " and " << b << " are drawn alike";
    }
  }
}

// The picture of the window under a Japanese locale that the README shows; written where the
// test runs (VELMORA_SCREENSHOT names another place).
TEST_F(JapaneseWindowTest, APictureOfTheWindow) {
  Form1->ListBox1->Add("C:\\\x8e\xca\x90\x5e\\IMG_0001.jpg");  // C:\写真\IMG_0001.jpg
  Form1->ListBox1->Add("C:\\\x8e\xca\x90\x5e\\IMG_0002.JPG");
  RedrawWindow(Window(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  Pump();
  Sleep(500);
  Pump();
  const char* where = std::getenv("VELMORA_SCREENSHOT");
  const std::string path = where != nullptr ? where : "velmora-windows-ja.png";
  const std::wstring widePath(path.begin(), path.end());
  EXPECT_TRUE(testing::SaveScreenshot(Window(), widePath)) << path;
  Form1->ListBox1->Clear();
}

// The double-byte rules at work on a real drop: the folder part ends at the true separator,
// not at the 0x5C that is the second byte of "ソ" in the file's name; and in "hh時mm" the
// double-byte character makes "mm" the month, where it would follow "hh" as the minute.
TEST_F(JapaneseWindowTest, TheDoubleByteRulesHoldOnADrop) {
  TempFolder folder;
  const std::string table = folder / "\x95\x5c";  // 表, whose second byte is 0x5C
  ASSERT_TRUE(CreateDirectoryA(table.c_str(), nullptr));
  const std::string photo = Photo(table + "\\\x83\x5c.jpg", 9, 3);  // ソ.jpg
  Form1->Edit1->SetText("hh\x8e\x9emm");                            // hh時mm
  Drop({photo});
  EXPECT_FALSE(Exists(photo));
  EXPECT_TRUE(Exists(table + "\\09\x8e\x9e"
                             "01.jpg"));
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
}

// Month, day and AM/PM texts come from the locale through GetLocaleInfoA; the era tokens from
// GetDateFormatA, which in Wine answers the Western era's name ("西暦" written twice for "gg"),
// cut by the Japanese era-name rule to its first character for "g".
TEST_F(JapaneseWindowTest, NamesUseTheRegionalValues) {
  TempFolder folder;
  const std::string photo = Photo(folder / "a.png", 9, 3);
  Form1->Edit1->SetText("mmmm dddd AMPM g");
  Drop({photo});
  EXPECT_TRUE(
      Exists(folder / "\x31\x8c\x8e \x8b\xe0\x97\x6a\x93\xfa \x8c\xdf\x91\x4f \x90\xbc.png"))
      << "1月 金曜日 午前 西.png";
}

TEST_F(JapaneseWindowTest, TheTitleRuleTakesDoubleByteCharactersWhole) {
  const SystemLocale& locale = program_->Regional().Locale();
  EXPECT_EQ(ApplicationTitleFromPath("C:\\\x83\x41PP.EXE", locale), "\x83\x41pp");
  EXPECT_EQ(ApplicationTitleFromPath("C:\\\x95\x5cX.EXE", locale), "\x95\x5cx");
}

TEST_F(JapaneseWindowTest, TheErrorBoxShowsTheJapaneseMessage) {
  TempFolder shm("Z:\\dev\\shm");
  if (!shm.Valid()) GTEST_SKIP() << "no tmpfs folder here for a stamp past 9999";
  const std::string future = shm / "future.jpg";
  ASSERT_TRUE(testing::WriteWholeFile(future, "x"));
  const FILETIME farStamp = testing::UtcFileTime(10000, 1, 1, 12, 0, 0);
  ASSERT_TRUE(testing::SetAllStamps(future, farStamp));
  if (testing::Ticks(*testing::LastWriteTime(future)) != testing::Ticks(farStamp)) {
    GTEST_SKIP() << "this file system does not keep a stamp past 9999";
  }
  testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window());
  Drop({future});
  const testing::SeenErrorBox seen = watcher.Result();
  ASSERT_TRUE(seen.Seen);
  // "…ました" ends in a double-byte character: a period follows.
  EXPECT_EQ(seen.Text, std::string(resource_strings::kDateEncodeError) + ".");
  EXPECT_EQ(seen.Title, App().Title());
  EXPECT_EQ(Form1->ListBox1->Count(), 1u);
}

}  // namespace
}  // namespace velmora::win32
