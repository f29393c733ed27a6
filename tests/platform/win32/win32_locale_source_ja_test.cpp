#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/datetime/date_serial.h"
#include "core/naming/format_date_serial.h"
#include "core/regional/locale_source.h"
#include "core/regional/regional_values.h"
#include "platform/win32/win32_era_text_service.h"
#include "platform/win32/win32_locale_source.h"

// Run under LANG=ja_JP.UTF-8: Wine's user locale is then Japanese, ANSI code page 932. The
// sources are compiled with cp932 as execution character set, so the literals here are the bytes
// the system gives.
namespace velmora::win32 {
namespace {

TEST(Win32LocaleSourceJapanese, TheCodePageIs932WithItsLeadByteRanges) {
  ASSERT_EQ(GetACP(), 932u) << "not started under a Japanese locale";
  Win32LocaleSource source;
  EXPECT_EQ(source.ThreadLocale() & 0xFFFF, 0x0411u);
  EXPECT_TRUE(source.DoubleByteEnabled());
  EXPECT_FALSE(source.Utf8Text());
  auto ranges = source.LeadByteRanges();
  ASSERT_TRUE(ranges.has_value());
  EXPECT_EQ((*ranges)[0].First, 0x81);
  EXPECT_EQ((*ranges)[0].Last, 0x9F);
  EXPECT_EQ((*ranges)[1].First, 0xE0);
  EXPECT_EQ((*ranges)[1].Last, 0xFC);
  EXPECT_EQ((*ranges)[2].First, 0);
  EXPECT_EQ((*ranges)[2].Last, 0);
}

TEST(Win32LocaleSourceJapanese, ValuesComeInCp932) {
  Win32LocaleSource source;
  EXPECT_EQ(source.LocaleInfo(locale_value::kSMonthName1, 256), "1月");
  EXPECT_EQ(source.LocaleInfo(locale_value::kSDayName1 + 6, 256), "日曜日");
  EXPECT_EQ(source.LocaleInfo(locale_value::kS1159, 256), "午前");
  EXPECT_EQ(source.LocaleInfo(locale_value::kS2359, 256), "午後");
}

// The loader fills both records through GetLocaleInfoA, GetSystemMetrics and GetCPInfo.
TEST(RegionalValuesJapanese, LoadReadsTheSystemsValues) {
  Win32LocaleSource source;
  Win32EraTextService eras;
  RegionalValues values(source, eras);
  values.Load();
  const SystemLocale& locale = values.Locale();
  EXPECT_TRUE(locale.FarEastLocale);
  EXPECT_EQ(locale.PrimaryLanguage, 0x11);
  EXPECT_EQ(locale.SubLanguage, 0x01);
  EXPECT_FALSE(locale.Utf8Text);
  for (int byte = 0; byte < 256; ++byte) {
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(locale.IsLeadByte(static_cast<unsigned char>(byte)), lead) << byte;
  }
  const RegionalFormats& formats = values.Formats();
  EXPECT_EQ(formats.DateSep, '/');
  EXPECT_EQ(formats.TimeSep, ':');
  EXPECT_EQ(formats.LongMonthNames[0], "1月");
  EXPECT_EQ(formats.LongDayNames[0], "日曜日");
  EXPECT_EQ(formats.LongDayNames[1], "月曜日");
  EXPECT_EQ(formats.AmText, "午前");
  EXPECT_EQ(formats.PmText, "午後");
  EXPECT_EQ(formats.ShortDatePattern, source.LocaleInfo(locale_value::kSShortDate, 256));
}

// Wine's GetDateFormatA has no emperor-era calendar: with DATE_USE_ALT_CALENDAR it still writes
// the Western calendar, and its era name for "gg" is the Western era's name written twice. What
// the service answers is passed through the era rules all the same: "g" keeps the first
// character of a Japanese era name, "e" drops a leading zero of the year.
TEST(Win32EraTextServiceJapanese, TheServicesAnswerGoesThroughTheEraRules) {
  Win32EraTextService eras;
  const auto name = eras.EraText(2024, 1, 5, "gg");
  ASSERT_TRUE(name.has_value());
  ASSERT_GE(name->size(), 2u);
  EXPECT_EQ(eras.EraText(2024, 1, 5, "yy"), "24");
  EXPECT_EQ(eras.EraText(2005, 1, 5, "yy"), "05");
  EXPECT_EQ(eras.EraText(2024, 1, 5, "yyyy"), "2024");
  EXPECT_EQ(eras.EraText(2024, 13, 5, "gg"), std::nullopt);

  Win32LocaleSource source;
  RegionalValues values(source, eras);
  values.Load();
  const DateSerial value = MakeDateSerial(2005, 1, 5, 9, 3, 7, 0);
  EXPECT_EQ(FormatDateSerial("gg", value, values.Context()), *name);
  EXPECT_EQ(FormatDateSerial("g", value, values.Context()), name->substr(0, 2));
  EXPECT_EQ(FormatDateSerial("e", value, values.Context()), "5");
  EXPECT_EQ(FormatDateSerial("ee", value, values.Context()), "05");
  EXPECT_EQ(FormatDateSerial("eee", value, values.Context()), "2005");
}

}  // namespace
}  // namespace velmora::win32
