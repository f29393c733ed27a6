#include "platform/win32/win32_locale_source.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "core/regional/locale_source.h"

// Run under LANG=en_US.UTF-8: Wine's user locale is then English (United States), code page 1252.
namespace velmora::win32 {
namespace {

class ThreadLocaleGuard {
 public:
  ThreadLocaleGuard() : saved_(GetThreadLocale()) {}
  ~ThreadLocaleGuard() { SetThreadLocale(saved_); }

 private:
  LCID saved_;
};

TEST(Win32LocaleSourceEnglish, ReadsTheThreadsLocale) {
  Win32LocaleSource source;
  EXPECT_EQ(source.ThreadLocale() & 0xFFFF, 0x0409u);
  EXPECT_EQ(source.LocaleInfo(locale_value::kSMonthName1, 256), "January");
  EXPECT_EQ(source.LocaleInfo(locale_value::kSAbbrevDayName1 + 6, 256), "Sun");
  EXPECT_EQ(source.LocaleInfo(locale_value::kSDate, 2), "/");
  EXPECT_EQ(source.LocaleInfo(locale_value::kITime, 256), "0");
  EXPECT_FALSE(source.Utf8Text());
}

TEST(Win32LocaleSourceEnglish, ASingleByteCodePageHasNoLeadBytes) {
  Win32LocaleSource source;
  EXPECT_FALSE(source.DoubleByteEnabled());
  auto ranges = source.LeadByteRanges();
  ASSERT_TRUE(ranges.has_value());
  for (const LeadByteRange& range : *ranges) {
    EXPECT_EQ(range.First, 0);
    EXPECT_EQ(range.Last, 0);
  }
}

// The buffer is the size the loader asks for: a separator of two bytes does not fit the two
// bytes of a byte-kind query (one for the value, one for the terminator), and the query fails.
TEST(Win32LocaleSourceEnglish, AValueThatDoesNotFitTheBufferFails) {
  ThreadLocaleGuard guard;
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT)));
  Win32LocaleSource source;
  EXPECT_EQ(source.LocaleInfo(locale_value::kSDate, 256), ". ");
  EXPECT_EQ(source.LocaleInfo(locale_value::kSDate, 2), std::nullopt);
  EXPECT_EQ(source.LocaleInfo(locale_value::kSDate, 3), ". ");
  EXPECT_EQ(source.LocaleInfo(locale_value::kSDate, 0), std::nullopt);
}

TEST(Win32LocaleSourceEnglish, AnUnknownValueFails) {
  Win32LocaleSource source;
  EXPECT_EQ(source.LocaleInfo(0x7FFF, 256), std::nullopt);
}

TEST(Win32LocaleSourceEnglish, UseUserDefaultLocaleUndoesAThreadLocale) {
  ThreadLocaleGuard guard;
  Win32LocaleSource source;
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)));
  EXPECT_EQ(source.ThreadLocale() & 0xFFFF, 0x0407u);
  EXPECT_EQ(source.LocaleInfo(locale_value::kSMonthName1 + 2, 256), "M\xE4rz");
  source.UseUserDefaultLocale();
  EXPECT_EQ(source.ThreadLocale(), GetUserDefaultLCID());
  EXPECT_EQ(source.LocaleInfo(locale_value::kSMonthName1 + 2, 256), "March");
}

}  // namespace
}  // namespace velmora::win32
