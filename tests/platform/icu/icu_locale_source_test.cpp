/*
 * Tests what RegionalValues loads from an IcuLocaleSource and an IcuEraTextService. It loads
 * RegionalFormats (separators, patterns, AM and PM texts, month and day names) and SystemLocale
 * (language numbers, a double-byte flag, a lead byte set and a UTF-8 flag). Time values follow
 * LC_ALL, then LC_TIME, then LANG, while the ctype locale decides the character set of every text.
 * C, POSIX and unknown locales give the default formats. A source keeps its locale until Reload or
 * UseUserDefaultLocale takes the environment again.
 */
#include "platform/icu/icu_locale_source.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <bitset>

#include "core/regional/regional_values.h"
#include "locale_environment.h"
#include "platform/icu/icu_era_text_service.h"

namespace velmora {
namespace {

using testing::CLibraryHasLocale;
using testing::LocaleEnvironment;

// The regional values as the programs load them, under the given environment.
struct Loaded {
  RegionalFormats Formats;
  SystemLocale Locale;
};

// The environment, source and services end with this call, so Loaded holds copies of the values
// made before they go.
Loaded LoadUnder(std::initializer_list<LocaleEnvironment::Setting> settings) {
  LocaleEnvironment environment(settings);
  IcuLocaleSource source;
  IcuEraTextService eras;
  RegionalValues values(source, eras);
  values.Load();
  return {values.Formats(), values.Locale()};
}

// Sets every byte from first to last, both ends included, to compare with a lead byte set.
std::bitset<256> Bytes(unsigned first, unsigned last) {
  std::bitset<256> set;
  for (unsigned b = first; b <= last; ++b) set.set(b);
  return set;
}

TEST(IcuLocaleSource, EnglishUnitedStates) {
  Loaded en = LoadUnder({{"LC_ALL", "en_US.UTF-8"}});
  EXPECT_EQ(en.Formats.DateSep, '/');
  EXPECT_EQ(en.Formats.TimeSep, ':');
  EXPECT_EQ(en.Formats.ShortDatePattern, "M/d/yy");
  EXPECT_EQ(en.Formats.LongDatePattern, "dddd, MMMM d, yyyy");
  // The CLDR marker is written AMPM, and the single h stays, so there is no leading zero.
  EXPECT_EQ(en.Formats.ShortTimePattern, "h:mm AMPM");
  EXPECT_EQ(en.Formats.LongTimePattern, "h:mm:ss AMPM");
  EXPECT_EQ(en.Formats.AmText, "AM");
  EXPECT_EQ(en.Formats.PmText, "PM");
  // Month names are indexed from 0 for January, so 8 is September. Day names run from 0 for Sunday
  // to 6 for Saturday.
  EXPECT_EQ(en.Formats.ShortMonthNames[8], "Sep");
  EXPECT_EQ(en.Formats.LongMonthNames[0], "January");
  EXPECT_EQ(en.Formats.ShortDayNames[0], "Sun");
  EXPECT_EQ(en.Formats.LongDayNames[0], "Sunday");
  EXPECT_EQ(en.Formats.LongDayNames[6], "Saturday");
  EXPECT_EQ(en.Locale.PrimaryLanguage, 0x09);
  EXPECT_EQ(en.Locale.SubLanguage, 0x01);
  EXPECT_FALSE(en.Locale.FarEastLocale);
  EXPECT_TRUE(en.Locale.LeadByteSet.none());
  EXPECT_TRUE(en.Locale.Utf8Text);
}

TEST(IcuLocaleSource, Japanese) {
  Loaded ja = LoadUnder({{"LC_ALL", "ja_JP.UTF-8"}});
  EXPECT_EQ(ja.Formats.LongMonthNames[0], "1月");
  EXPECT_EQ(ja.Formats.ShortMonthNames[11], "12月");
  EXPECT_EQ(ja.Formats.LongDayNames[0], "日曜日");
  EXPECT_EQ(ja.Formats.LongDayNames[1], "月曜日");
  EXPECT_EQ(ja.Formats.ShortDayNames[6], "土");
  EXPECT_EQ(ja.Formats.AmText, "午前");
  EXPECT_EQ(ja.Formats.PmText, "午後");
  // A 24-hour clock: no marker, so the hour is written 0 to 23.
  EXPECT_EQ(ja.Formats.ShortTimePattern, "h:mm");
  EXPECT_EQ(ja.Formats.LongTimePattern, "h:mm:ss");
  EXPECT_EQ(ja.Formats.DateSep, '/');
  EXPECT_EQ(ja.Formats.ShortDatePattern, "yyyy/MM/dd");
  EXPECT_EQ(ja.Formats.LongDatePattern, "yyyy年M月d日dddd");
  EXPECT_EQ(ja.Locale.PrimaryLanguage, 0x11);
  EXPECT_EQ(ja.Locale.SubLanguage, 0x01);
  // UTF-8 is no double-byte set.
  EXPECT_FALSE(ja.Locale.FarEastLocale);
  EXPECT_TRUE(ja.Locale.Utf8Text);
}

TEST(IcuLocaleSource, JapaneseEmperorEraCalendar) {
  Loaded ja = LoadUnder({{"LC_TIME", "ja_JP.UTF-8@calendar=japanese"}});
  // The era calendar starts both date patterns with gggeeee, while the month names stay those of
  // the Gregorian calendar.
  EXPECT_EQ(ja.Formats.ShortDatePattern, "gggeeee/M/d");
  EXPECT_EQ(ja.Formats.LongDatePattern, "gggeeee年M月d日dddd");
  EXPECT_EQ(ja.Formats.LongMonthNames[0], "1月");
  EXPECT_EQ(ja.Locale.PrimaryLanguage, 0x11);
}

TEST(IcuLocaleSource, GermanSeparatorAndTwoDigitHours) {
  Loaded de = LoadUnder({{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(de.Formats.DateSep, '.');
  EXPECT_EQ(de.Formats.TimeSep, ':');
  EXPECT_EQ(de.Formats.ShortDatePattern, "dd.MM.yy");
  EXPECT_EQ(de.Formats.LongDatePattern, "dddd, d. MMMM yyyy");
  // German's two-digit 24-hour hour becomes hh: a doubled letter keeps the zero, and with no
  // marker the clock is a 24-hour one.
  EXPECT_EQ(de.Formats.ShortTimePattern, "hh:mm");
  EXPECT_EQ(de.Formats.LongMonthNames[2], "März");
  EXPECT_EQ(de.Formats.LongDayNames[0], "Sonntag");
  EXPECT_EQ(de.Locale.PrimaryLanguage, 0x07);
}

TEST(IcuLocaleSource, KoreanMarkerBeforeTheHour) {
  Loaded ko = LoadUnder({{"LC_ALL", "ko_KR.UTF-8"}});
  // AMPM comes before the hour in both time patterns, as the Korean marker does.
  EXPECT_EQ(ko.Formats.ShortTimePattern, "AMPM h:mm");
  EXPECT_EQ(ko.Formats.LongTimePattern, "AMPM h:mm:ss");
  EXPECT_EQ(ko.Formats.AmText, "오전");
  // The short date "yy. M. d." separates by two bytes, which do not fit.
  EXPECT_EQ(ko.Formats.DateSep, '/');
  EXPECT_EQ(ko.Formats.ShortDatePattern, "yy. M. d.");
  EXPECT_EQ(ko.Locale.PrimaryLanguage, 0x12);
}

TEST(IcuLocaleSource, TaiwanCalendar) {
  Loaded tw = LoadUnder({{"LC_TIME", "zh_TW.UTF-8@calendar=roc"}});
  EXPECT_EQ(tw.Formats.ShortDatePattern, "gggeeee/M/d");
  EXPECT_EQ(tw.Formats.ShortTimePattern, "AMPM h:mm");
  EXPECT_EQ(tw.Locale.PrimaryLanguage, 0x04);
  EXPECT_EQ(tw.Locale.SubLanguage, 0x01);
}

TEST(IcuLocaleSource, CalendarTypeValue) {
  struct Case {
    const char* Time;
    const char* Want;
  };
  // kICalendarType is asked for with room for 256 characters. Its answer follows the calendar
  // keyword in LC_TIME, not the language: en_US with the Japanese keyword answers as ja_JP with
  // it, and th_TH, with no keyword, answers as plain ja_JP.
  for (const Case& c : {Case{"ja_JP.UTF-8@calendar=japanese", "3"},
                        Case{"zh_TW.UTF-8@calendar=roc", "4"}, Case{"ja_JP.UTF-8", "1"},
                        Case{"th_TH.UTF-8", "1"}, Case{"en_US.UTF-8@calendar=japanese", "3"}}) {
    LocaleEnvironment environment({{"LC_TIME", c.Time}});
    IcuLocaleSource source;
    EXPECT_EQ(source.LocaleInfo(locale_value::kICalendarType, 256), c.Want) << c.Time;
  }
}

TEST(IcuLocaleSource, ThaiDatesFollowTheGregorianYear) {
  // The Buddhist calendar's years are not the Gregorian split's; its patterns would put the
  // Buddhist era before a Gregorian year.
  LocaleEnvironment environment({{"LC_ALL", "th_TH.UTF-8"}});
  IcuLocaleSource source;
  IcuEraTextService eras;
  // The year is written as the Gregorian one, 2024, not as a Buddhist year.
  EXPECT_EQ(eras.EraText(2024, 1, 5, "yyyy"), "2024");
}

TEST(IcuLocaleSource, CAndPosixGiveEveryFallback) {
  // Each setting leaves the source with nothing to give, so every format keeps its default and the
  // language numbers are the default ones. The cases are: no variables at all, C and POSIX,
  // C.UTF-8, an empty LC_ALL that falls through to LANG=C, LC_ALL=C over a real LC_TIME, and a
  // LANG the source does not know.
  const std::initializer_list<LocaleEnvironment::Setting> environments[] = {
      {{"LC_ALL", "C"}},
      {{"LC_ALL", "POSIX"}},
      {{"LC_ALL", "C.UTF-8"}},
      {},
      {{"LC_ALL", ""}, {"LANG", "C"}},
      {{"LC_ALL", "C"}, {"LC_TIME", "ja_JP.UTF-8"}},
      {{"LANG", "xx_YY.UTF-8"}},
  };
  for (const auto& settings : environments) {
    Loaded c = LoadUnder(settings);
    EXPECT_EQ(c.Formats, RegionalFormats{});
    EXPECT_EQ(c.Locale.PrimaryLanguage, 0x09);
    EXPECT_EQ(c.Locale.SubLanguage, 0x01);
    EXPECT_FALSE(c.Locale.FarEastLocale);
    EXPECT_TRUE(c.Locale.LeadByteSet.none());
  }
}

TEST(IcuLocaleSource, EveryQueryFailsUnderC) {
  LocaleEnvironment environment({{"LC_ALL", "C"}});
  IcuLocaleSource source;
  EXPECT_EQ(source.ThreadLocale(), 0u);
  // Under C the thread locale is 0, and every type from 0 to 0x10FF must fail; ASSERT stops at the
  // first one that answers.
  for (std::uint32_t type = 0; type < 0x1100; ++type) {
    ASSERT_FALSE(source.LocaleInfo(type, 256)) << type;
  }
}

TEST(IcuLocaleSource, ReadsALocaleNameTheCLibraryHasNotGenerated) {
  // fr_FR is not among the locales the set-up generates; its name alone decides.
  if (locale_t generated = newlocale(LC_TIME_MASK, "fr_FR.UTF-8", nullptr)) {
    freelocale(generated);
    GTEST_SKIP() << "the C library has fr_FR.UTF-8 here, so this proves nothing";
  }
  // The French values come from ICU by the locale's name alone, even though the C library cannot
  // load that locale.
  Loaded fr = LoadUnder({{"LC_TIME", "fr_FR.UTF-8"}});
  EXPECT_EQ(fr.Formats.LongMonthNames[0], "janvier");
  EXPECT_EQ(fr.Formats.LongDayNames[0], "dimanche");
  EXPECT_EQ(fr.Formats.ShortDatePattern, "dd/MM/yyyy");
  EXPECT_EQ(fr.Locale.PrimaryLanguage, 0x0C);
}

// LC_ALL wins over LC_TIME, LC_TIME wins over LANG, and an empty LC_TIME is passed over for LANG.
TEST(IcuLocaleSource, TakesLcAllThenLcTimeThenLang) {
  EXPECT_EQ(
      LoadUnder({{"LC_ALL", "de_DE.UTF-8"}, {"LC_TIME", "ja_JP.UTF-8"}}).Formats.LongMonthNames[0],
      "Januar");
  EXPECT_EQ(
      LoadUnder({{"LC_TIME", "ja_JP.UTF-8"}, {"LANG", "de_DE.UTF-8"}}).Formats.LongMonthNames[0],
      "1月");
  EXPECT_EQ(LoadUnder({{"LC_TIME", ""}, {"LANG", "de_DE.UTF-8"}}).Formats.LongMonthNames[0],
            "Januar");
  // LC_CTYPE names no time locale.
  EXPECT_EQ(LoadUnder({{"LC_CTYPE", "ja_JP.UTF-8"}}).Formats.LongMonthNames[0], "January");
}

// GBK gives the double-byte flag, a lead byte set from 0x81 to 0xFE and Utf8Text off. Its
// SubLanguage is 0x02, against 0x01 for Big5.
TEST(IcuLocaleSource, ChineseInGbkIsADoubleByteSet) {
  if (!CLibraryHasLocale("zh_CN.GBK"))
    GTEST_SKIP() << "the C library has no locale zh_CN.GBK (locale-gen)";
  Loaded gbk = LoadUnder({{"LC_ALL", "zh_CN.GBK"}});
  EXPECT_TRUE(gbk.Locale.FarEastLocale);
  EXPECT_EQ(gbk.Locale.LeadByteSet, Bytes(0x81, 0xFE));
  EXPECT_FALSE(gbk.Locale.Utf8Text);
  EXPECT_EQ(gbk.Locale.PrimaryLanguage, 0x04);
  EXPECT_EQ(gbk.Locale.SubLanguage, 0x02);
  // The values are bytes of the set: 月 is D4 C2, 上午 C9 CF CE E7.
  EXPECT_EQ(gbk.Formats.ShortMonthNames[0], "1\xD4\xC2");
  EXPECT_EQ(gbk.Formats.AmText, "\xC9\xCF\xCE\xE7");
}

TEST(IcuLocaleSource, ChineseInBig5IsADoubleByteSet) {
  if (!CLibraryHasLocale("zh_TW.BIG5"))
    GTEST_SKIP() << "the C library has no locale zh_TW.BIG5 (locale-gen)";
  Loaded big5 = LoadUnder({{"LC_ALL", "zh_TW.BIG5"}});
  EXPECT_TRUE(big5.Locale.FarEastLocale);
  // Big5's lead bytes run from 0xA1 to 0xF9, so each double-byte set brings its own range.
  EXPECT_EQ(big5.Locale.LeadByteSet, Bytes(0xA1, 0xF9));
  EXPECT_EQ(big5.Formats.LongMonthNames[0], "1\xA4\xEB");
  EXPECT_EQ(big5.Locale.PrimaryLanguage, 0x04);
  EXPECT_EQ(big5.Locale.SubLanguage, 0x01);
}

TEST(IcuLocaleSource, AValueTheCharacterSetCannotWriteFallsBack) {
  if (!CLibraryHasLocale("zh_CN.GBK"))
    GTEST_SKIP() << "the C library has no locale zh_CN.GBK (locale-gen)";
  // Hangul has no bytes in GBK: the names and texts fall back rather than turn into "?".
  Loaded mixed = LoadUnder({{"LC_TIME", "ko_KR.UTF-8"}, {"LC_CTYPE", "zh_CN.GBK"}});
  EXPECT_EQ(mixed.Formats.AmText, "am");
  EXPECT_EQ(mixed.Formats.LongMonthNames[0], "January");
  // Once the marker is written AMPM, the pattern has no Hangul left to fall back. The double-byte
  // flag follows LC_CTYPE alone.
  EXPECT_EQ(mixed.Formats.ShortTimePattern, "AMPM h:mm");
  EXPECT_TRUE(mixed.Locale.FarEastLocale);
}

TEST(IcuLocaleSource, CharacterSetOfTheCLocaleIsUtf8) {
  // A C ctype counts as UTF-8, so the Japanese texts stay as UTF-8 bytes and no double-byte set is
  // reported.
  Loaded ja = LoadUnder({{"LC_TIME", "ja_JP.UTF-8"}, {"LC_CTYPE", "C"}});
  EXPECT_TRUE(ja.Locale.Utf8Text);
  EXPECT_EQ(ja.Formats.AmText, "午前");
  EXPECT_FALSE(ja.Locale.FarEastLocale);
}

TEST(IcuLocaleSource, KeepsItsLocaleUntilTheUserDefaultIsTakenAgain) {
  if (!CLibraryHasLocale("zh_CN.GBK"))
    GTEST_SKIP() << "the C library has no locale zh_CN.GBK (locale-gen)";
  LocaleEnvironment english({{"LC_ALL", "en_US.UTF-8"}});
  IcuLocaleSource source;
  IcuEraTextService eras;
  RegionalValues values(source, eras);
  values.Load();
  EXPECT_EQ(values.Formats().LongMonthNames[0], "January");

  setenv("LC_ALL", "zh_CN.GBK", 1);
  values.Load();  // the thread's locale as it stands
  EXPECT_EQ(values.Formats().LongMonthNames[0], "January");
  EXPECT_FALSE(values.Locale().FarEastLocale);

  // Reload takes the environment again, so the GBK month bytes, the flag and the lead byte set now
  // appear.
  values.Reload();
  EXPECT_EQ(values.Formats().ShortMonthNames[0], "1\xD4\xC2");
  EXPECT_TRUE(values.Locale().FarEastLocale);
  EXPECT_EQ(values.Locale().LeadByteSet, Bytes(0x81, 0xFE));

  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // Going back to a UTF-8 locale clears both the flag and the lead byte set, so nothing is left
  // over from the GBK load.
  values.Reload();
  EXPECT_EQ(values.Formats().LongMonthNames[0], "Januar");
  EXPECT_FALSE(values.Locale().FarEastLocale);
  EXPECT_TRUE(values.Locale().LeadByteSet.none());
}

}  // namespace
}  // namespace velmora
