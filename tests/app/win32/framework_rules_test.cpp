#include <gtest/gtest.h>

#include <string>

#include "framework/anchors.h"
#include "framework/application_title.h"
#include "framework/error_box_text.h"
#include "framework/layout_scaling.h"

namespace velmora::win32 {
namespace {

SystemLocale Cp932() {
  SystemLocale locale;
  locale.FarEastLocale = true;
  for (int b = 0x81; b <= 0x9F; ++b) locale.LeadByteSet.set(static_cast<std::size_t>(b));
  for (int b = 0xE0; b <= 0xFC; ++b) locale.LeadByteSet.set(static_cast<std::size_t>(b));
  locale.PrimaryLanguage = 0x11;
  return locale;
}

struct TextCase {
  const char* Message;
  const char* Shown;
  bool Cp932;
};

TEST(ErrorBoxText, APeriodFollowsALastCharacterThatSortsAfterThePeriod) {
  const TextCase cases[] = {
      {"", "", false},
      {"Done.", "Done.", false},
      {"Disk full!", "Disk full!", false},
      {"trailing blank ", "trailing blank ", false},
      {"a comma,", "a comma,", false},
      {"no end", "no end.", false},
      {"digit 7", "digit 7.", false},
      {"really?", "really?.", false},
      {"colon:", "colon:.", false},
      {"slash/", "slash/.", false},
      {"\xE9t\xE9", "\xE9t\xE9.", false},  // a single byte above 0x7F
      // "。" (0x81 0x42) and "表" (0x95 0x5C) are double-byte characters: a period follows.
      {"\x82\xA0\x81\x42", "\x82\xA0\x81\x42.", true},
      {"\x95\x5C", "\x95\x5C.", true},
      // A lead byte at the very end is a character of one byte.
      {"abc\x81", "abc\x81.", true},
      // Where 0x2E is no second byte (it cannot be one in cp932), it stays a period.
      {"\x82\xA0.", "\x82\xA0.", true},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(ErrorBoxText(c.Message, c.Cp932 ? Cp932() : SystemLocale{}), c.Shown);
  }
}

struct TitleCase {
  const char* Path;
  const char* Title;
  bool Cp932;
};

TEST(ApplicationTitle, IsTheFileNameBeforeItsFirstPeriodInLowerCaseFromTheSecondCharacter) {
  const TitleCase cases[] = {
      {"D:\\Apps\\PHOTO.EXE", "Photo", false},
      {"C:\\Tools\\My.Photo Tool.exe", "My", false},
      {"velmora.exe", "velmora", false},
      {"C:\\x\\NoExtension", "Noextension", false},
      {"C:\\x\\.hidden.exe", "", false},
      // The second byte of "表" is a backslash, not a separator: the name is "表X".
      {"C:\\\x95\x5CX.EXE",
       "\x95\x5C"
       "x",
       true},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(ApplicationTitleFromPath(c.Path, c.Cp932 ? Cp932() : SystemLocale{}), c.Title);
  }
}

TEST(AnchoredBounds, KeepTheDistancesToTheAnchoredEdges) {
  const Bounds list{136, 80, 282, 181};
  EXPECT_EQ(AnchoredBounds(list, akLeft | akTop | akRight | akBottom, 421, 265, 521, 315),
            (Bounds{136, 80, 382, 231}));
  EXPECT_EQ(AnchoredBounds(list, akLeft | akTop, 421, 265, 521, 315), list);
  EXPECT_EQ(AnchoredBounds(list, akRight | akBottom, 421, 265, 521, 315),
            (Bounds{236, 130, 282, 181}));
  EXPECT_EQ(AnchoredBounds(list, akLeft | akTop | akRight | akBottom, 421, 265, 10, 10),
            (Bounds{136, 80, 0, 0}));
}

TEST(LayoutScaling, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(ScaledFontCharacterHeight(72), 8);    // 8.25
  EXPECT_EQ(ScaledFontCharacterHeight(120), 14);  // 13.75
  EXPECT_EQ(ScaledFontCharacterHeight(144), 17);  // 16.5
  EXPECT_EQ(ScaledFontCharacterHeight(192), 22);
  EXPECT_EQ(ScaleEdge(421, 16), 518);  // 518.15...
  EXPECT_EQ(ScaleEdge(13, 16), 16);
  EXPECT_EQ(ScaleEdge(136, 19), 199);  // 198.77
  EXPECT_EQ(ScaleEdge(26, 19), 38);
  EXPECT_EQ(MulDivRounded(1, 1, 2), 1);
  EXPECT_EQ(MulDivRounded(-1, 1, 2), -1);
}

}  // namespace
}  // namespace velmora::win32
