/*
 * Tests LoadRegionalFormats, LoadSystemLocale and RegionalValues against a ScriptedLocaleSource.
 * The source answers value queries from a map and records the calls and queries it receives.
 * KindCase rows give the values that succeed and an accessor for the field to check, grouped by
 * how the loader treats each kind: text, single byte, name and number. Other tests fix the order
 * of queries, check that date patterns are converted with the language and lead bytes just loaded,
 * and check how the locale id becomes language, sublanguage and lead byte set. The last tests
 * check that a reload replaces everything from the earlier load.
 */
#include "core/regional/regional_loader.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "core/regional/regional_values.h"
#include "scripted_locale_source.h"

namespace velmora {
namespace {

using testing::ScriptedLocale;
using testing::ScriptedLocaleSource;
namespace lv = locale_value;

// Byte fields become one-byte strings so the table can compare them like text. A zero separator
// becomes a one-byte string holding '\0', not an empty string.
std::string Sep(char byte) {
  return std::string(1, byte);
}

// Values maps a locale value type to the text the source returns. Any type missing from the map
// makes its query fail, so an empty map means every query fails.
struct KindCase {
  const char* What;
  std::map<std::uint32_t, std::string> Values;  // types not listed fail
  std::string (*Field)(const RegionalFormats&);
  std::string Want;
};

// Each accessor reads one field so that a row can name what it checks. Month arrays start at
// January and day arrays at Sunday, both at index 0.
std::string ShortDate(const RegionalFormats& f) {
  return f.ShortDatePattern;
}
std::string LongDate(const RegionalFormats& f) {
  return f.LongDatePattern;
}
std::string Am(const RegionalFormats& f) {
  return f.AmText;
}
std::string Pm(const RegionalFormats& f) {
  return f.PmText;
}
std::string DateSep(const RegionalFormats& f) {
  return Sep(f.DateSep);
}
std::string TimeSep(const RegionalFormats& f) {
  return Sep(f.TimeSep);
}
std::string ShortTime(const RegionalFormats& f) {
  return f.ShortTimePattern;
}
std::string LongTime(const RegionalFormats& f) {
  return f.LongTimePattern;
}
std::string ShortJanuary(const RegionalFormats& f) {
  return f.ShortMonthNames[0];
}
std::string LongJanuary(const RegionalFormats& f) {
  return f.LongMonthNames[0];
}
std::string LongDecember(const RegionalFormats& f) {
  return f.LongMonthNames[11];
}
std::string ShortSunday(const RegionalFormats& f) {
  return f.ShortDayNames[0];
}
std::string LongSunday(const RegionalFormats& f) {
  return f.LongDayNames[0];
}
std::string LongMonday(const RegionalFormats& f) {
  return f.LongDayNames[1];
}
std::string LongSaturday(const RegionalFormats& f) {
  return f.LongDayNames[6];
}

// A test name from the row's description.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
  // Turns every byte that is not a letter or digit into "_", so descriptions become valid, unique
  // test names.
  std::string name = row.param.What;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// 255 bytes is the longest text expected to fit; 256 bytes marks the first length that falls back.
const std::string k255(255, 'x');
const std::string k256(256, 'x');

class LoaderKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(LoaderKinds, FieldTakesValueOrFallbackByItsKind) {
  const KindCase& c = GetParam();
  // Only the row's values are scripted. The locale id and double-byte answers stay at the source's
  // defaults.
  ScriptedLocaleSource source(ScriptedLocale{.Values = c.Values});
  SystemLocale locale;
  RegionalFormats formats;
  // A stale value set before the load. The "text failed" row then proves that a failed query
  // writes the fallback instead of keeping what was there.
  formats.ShortDatePattern = "left over";  // every field is rewritten, none kept from before
  LoadRegionalFormats(source, locale, formats);
  EXPECT_EQ(c.Field(formats), c.Want);
}

// Worked number rows: kITime "01" reads as 1, so the long time drops its marker and gives
// "h:mm:ss". "-1" and "2" are also nonzero and drop it. " 1", "x", "" and an overflowing
// "99999999999" read as 0 and keep "h:mm AMPM". kICalendarType "3" converts "yy/MM/dd" to
// "ee/MM/dd", while "3x" reads 0 and leaves the pattern unchanged.
const KindCase kKindCases[] = {

    // Text: a failed query (also a value that does not fit 255 bytes) falls back; an empty
    // value stays empty.
    KindCase{"text failed", {}, ShortDate, "m/d/yy"},
    KindCase{"text empty", {{lv::kSShortDate, ""}}, ShortDate, ""},
    KindCase{"text value", {{lv::kSShortDate, "dd.MM.yyyy"}}, ShortDate, "dd.MM.yyyy"},
    KindCase{"text of 255 bytes fits", {{lv::kSShortDate, k255}}, ShortDate, k255},
    KindCase{"text of 256 bytes", {{lv::kSShortDate, k256}}, ShortDate, "m/d/yy"},
    KindCase{"long date failed", {}, LongDate, "mmmm d, yyyy"},
    KindCase{"long date empty", {{lv::kSLongDate, ""}}, LongDate, ""},
    KindCase{"am failed", {}, Am, "am"}, KindCase{"am empty", {{lv::kS1159, ""}}, Am, ""},
    KindCase{"am value", {{lv::kS1159, "午前"}}, Am, "午前"}, KindCase{"pm failed", {}, Pm, "pm"},
    KindCase{"pm empty", {{lv::kS2359, ""}}, Pm, ""},
    // Byte: room for one byte; empty is the zero byte; two bytes do not fit.
    KindCase{"byte value", {{lv::kSDate, "."}}, DateSep, "."},
    KindCase{"byte empty", {{lv::kSDate, ""}}, DateSep, std::string(1, '\0')},
    KindCase{"byte failed", {}, DateSep, "/"},
    KindCase{"byte of two characters", {{lv::kSDate, ". "}}, DateSep, "/"},
    KindCase{"byte double-byte", {{lv::kSDate, "\x81\x5b"}}, DateSep, "/"},
    KindCase{"time separator value", {{lv::kSTime, "."}}, TimeSep, "."},
    KindCase{"time separator empty", {{lv::kSTime, ""}}, TimeSep, std::string(1, '\0')},
    KindCase{"time separator failed", {}, TimeSep, ":"},
    KindCase{"time separator too long", {{lv::kSTime, " h "}}, TimeSep, ":"},
    // Name: empty also falls back.
    KindCase{"name empty", {{lv::kSAbbrevMonthName1, ""}}, ShortJanuary, "Jan"},
    KindCase{"name failed", {}, LongJanuary, "January"},
    KindCase{"name value", {{lv::kSAbbrevMonthName1, "janv."}}, ShortJanuary, "janv."},
    KindCase{"name of 256 bytes", {{lv::kSMonthName1, k256}}, LongJanuary, "January"},
    KindCase{"december", {{lv::kSMonthName1 + 11, "Dezember"}}, LongDecember, "Dezember"},
    KindCase{"december empty", {{lv::kSMonthName1 + 11, ""}}, LongDecember, "December"},
    // The locale's seventh day is Sunday, its first Monday.
    KindCase{"sunday short", {{lv::kSAbbrevDayName1 + 6, "So"}}, ShortSunday, "So"},
    KindCase{"sunday short empty", {{lv::kSAbbrevDayName1 + 6, ""}}, ShortSunday, "Sun"},
    KindCase{"sunday long", {{lv::kSDayName1 + 6, "Sonntag"}}, LongSunday, "Sonntag"},
    KindCase{"monday long", {{lv::kSDayName1, "Montag"}}, LongMonday, "Montag"},
    KindCase{"saturday long", {{lv::kSDayName1 + 5, "Samstag"}}, LongSaturday, "Samstag"},
    KindCase{"sunday is not the first", {{lv::kSDayName1, "Montag"}}, LongSunday, "Sunday"},
    // Number: a failed query reads the fallback "0"; a text that is no integer reads 0 too.
    KindCase{"number failed", {}, ShortTime, "h:mm AMPM"},
    KindCase{"number 24-hour", {{lv::kITime, "1"}}, ShortTime, "h:mm"},
    KindCase{"number with zero", {{lv::kITime, "01"}}, LongTime, "h:mm:ss"},
    KindCase{"number other", {{lv::kITime, "2"}}, ShortTime, "h:mm"},
    KindCase{"number negative", {{lv::kITime, "-1"}}, ShortTime, "h:mm"},
    KindCase{"number empty", {{lv::kITime, ""}}, ShortTime, "h:mm AMPM"},
    KindCase{"number not integer", {{lv::kITime, "x"}}, ShortTime, "h:mm AMPM"},
    KindCase{"number blank first", {{lv::kITime, " 1"}}, ShortTime, "h:mm AMPM"},
    KindCase{"number trailing text", {{lv::kITLZero, "1x"}}, ShortTime, "h:mm AMPM"},
    KindCase{"number too large", {{lv::kITime, "99999999999"}}, ShortTime, "h:mm AMPM"},
    KindCase{"marker first", {{lv::kITimeMarkPosn, "1"}}, LongTime, "AMPM h:mm:ss"},
    KindCase{"marker not integer", {{lv::kITimeMarkPosn, "y"}}, LongTime, "h:mm:ss AMPM"},
    KindCase{"calendar type",
             {{lv::kSShortDate, "yy/MM/dd"}, {lv::kICalendarType, "3"}},
             ShortDate,
             "ee/MM/dd"},
    KindCase{"calendar type not integer",
             {{lv::kSShortDate, "yy/MM/dd"}, {lv::kICalendarType, "3x"}},
             ShortDate,
             "yy/MM/dd"},
    KindCase{"calendar type of the long date",
             {{lv::kSLongDate, "gg yyyy"}, {lv::kICalendarType, "4"}},
             LongDate,
             "ggg eeee"}};

INSTANTIATE_TEST_SUITE_P(Table, LoaderKinds, ::testing::ValuesIn(kKindCases), RowName<KindCase>);

// With every query failing, all formats are expected to equal a default RegionalFormats. Leftover
// am text, language and lead bytes must all be reset to their defaults.
TEST(Loader, EveryQueryFailingGivesEveryFallback) {
  // Locale id 0 has no language part. The "no language id" row expects 0x09 and 0x01 for this id.
  ScriptedLocaleSource source(ScriptedLocale{.LocaleId = 0});
  SystemLocale locale;
  locale.PrimaryLanguage = 0x11;
  locale.LeadByteSet.set(0x81);
  RegionalFormats formats;
  formats.AmText = "午前";
  LoadRegionalFormats(source, locale, formats);
  EXPECT_EQ(formats, RegionalFormats{});
  EXPECT_EQ(locale, SystemLocale{});
}

// The loader first asks four system questions in a fixed order, then queries values. Months come
// as short and long pairs for January to December. Days start at index 6 and then go 0 to 5. The
// two separators are queried with room 2 and everything else with room 256, which matches the rows
// where 255 bytes fit and 256 do not. The calendar type is queried after each date pattern.
TEST(Loader, AsksInTheOrderOfTheLoad) {
  ScriptedLocaleSource source(ScriptedLocale{.DoubleByte = true});
  SystemLocale locale;
  RegionalFormats formats;
  LoadRegionalFormats(source, locale, formats);

  // Only the first four calls are compared here, since the calls that follow them are checked
  // through the queries list below.
  std::vector<std::string> systemCalls(source.Calls.begin(), source.Calls.begin() + 4);
  EXPECT_EQ(systemCalls, (std::vector<std::string>{"ThreadLocale", "DoubleByteEnabled",
                                                   "LeadByteRanges", "Utf8Text"}));
  using Q = ScriptedLocaleSource::Query;
  std::vector<Q> want;
  for (std::uint32_t month = 0; month < 12; ++month) {
    want.push_back({lv::kSAbbrevMonthName1 + month, 256});
    want.push_back({lv::kSMonthName1 + month, 256});
  }
  // Index 6 is the locale's Sunday, so it is read first to fill day slot 0.
  for (std::uint32_t day : {6u, 0u, 1u, 2u, 3u, 4u, 5u}) {
    want.push_back({lv::kSAbbrevDayName1 + day, 256});
    want.push_back({lv::kSDayName1 + day, 256});
  }
  std::vector<Q> rest = {
      {lv::kSDate, 2},       {lv::kSShortDate, 256},    {lv::kICalendarType, 256},
      {lv::kSLongDate, 256}, {lv::kICalendarType, 256}, {lv::kSTime, 2},
      {lv::kS1159, 256},     {lv::kS2359, 256},         {lv::kITLZero, 256},
      {lv::kITime, 256},     {lv::kITimeMarkPosn, 256}};
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(source.Queries, want);
}

// The language 0x11 comes from the low bits of 0x0411, and the lead bytes come from the scripted
// ranges. The calendar type query fails, so era letters are removed as in the calendar 1 rows of
// the conversion test. The 0x67 after lead byte 0x82 is a second byte and stays.
TEST(Loader, DatePatternsAreConvertedWithTheLoadedLanguageAndLeadBytes) {
  // Code page 932: a lead byte followed by 'g' (0x67) must not lose its second byte.
  ScriptedLocale japanese{
      .Values = {{lv::kSShortDate, "gg yyyy/M/d\x82\x67"}, {lv::kSLongDate, "ggyy'\x82\x79'"}},
      .LocaleId = 0x0411,
      .DoubleByte = true,
      .LeadBytes = std::array<LeadByteRange, 6>{{{0x81, 0x9F}, {0xE0, 0xFC}}}};
  ScriptedLocaleSource source(japanese);
  SystemLocale locale;
  RegionalFormats formats;
  LoadRegionalFormats(source, locale, formats);
  EXPECT_EQ(formats.ShortDatePattern, " yyyy/M/d\x82\x67");
  EXPECT_EQ(formats.LongDatePattern, "yy'\x82\x79'");
}

// What the source says of the system; its locale values play no part here.
struct SystemAnswers {
  // The defaults describe a single-byte system with locale id 0x0409 and no lead byte ranges.
  std::uint32_t LocaleId = 0x0409;
  bool DoubleByte = false;
  std::optional<std::array<LeadByteRange, 6>> LeadBytes = std::nullopt;
};

// FarEast, Primary and Sub are the expected locale fields. Set lists inclusive ranges that must be
// exactly the loaded lead byte set.
struct SystemCase {
  const char* What;
  SystemAnswers Answers;
  bool FarEast;
  std::uint16_t Primary;
  std::uint8_t Sub;
  std::vector<LeadByteRange> Set;
};

// Builds the expected bitset from inclusive ranges. A pair whose First is above its Last adds
// nothing.
std::bitset<256> SetOf(const std::vector<LeadByteRange>& ranges) {
  std::bitset<256> set;
  for (const LeadByteRange& r : ranges) {
    // b is unsigned, not a byte, so a Last of 0xFF ends the loop at 0x100 instead of wrapping
    // around to 0.
    for (unsigned b = r.First; b <= r.Last; ++b) set.set(b);
  }
  return set;
}

using Ranges = std::array<LeadByteRange, 6>;

class LoaderSystemLocale : public ::testing::TestWithParam<SystemCase> {};

TEST_P(LoaderSystemLocale, LanguageAndLeadBytes) {
  const SystemCase& c = GetParam();
  ScriptedLocaleSource source(ScriptedLocale{.LocaleId = c.Answers.LocaleId,
                                             .DoubleByte = c.Answers.DoubleByte,
                                             .LeadBytes = c.Answers.LeadBytes});
  SystemLocale locale;
  // Byte 0x20 is not in any expected set, so a loader that only adds ranges without clearing first
  // would fail every row.
  locale.LeadByteSet.set(0x20);  // left over from an earlier load: must go
  LoadSystemLocale(source, locale);
  EXPECT_EQ(locale.FarEastLocale, c.FarEast);
  EXPECT_EQ(locale.PrimaryLanguage, c.Primary);
  EXPECT_EQ(locale.SubLanguage, c.Sub);
  EXPECT_EQ(locale.LeadByteSet, SetOf(c.Set));
}

// The primary language is the low 10 bits of the locale id and the sublanguage the next 6. For
// 0x0804 that gives 0x04 and 0x02; for 0xFFFF it gives 0x3FF and 0x3F. Bits above 16 are ignored,
// and a zero language part gives 0x09 and 0x01. Ranges are read only when double-byte is on, stop
// at a zero pair, skip a reversed pair, and may include 0xFF.
const SystemCase kSystemCases[] = {

    SystemCase{"no language id", {.LocaleId = 0}, false, 0x09, 0x01, {}},
    SystemCase{"sort id above the language", {.LocaleId = 0x10407}, false, 0x07, 0x01, {}},
    SystemCase{"only high bits", {.LocaleId = 0x10000}, false, 0x09, 0x01, {}},
    SystemCase{"traditional chinese", {.LocaleId = 0x0404}, false, 0x04, 0x01, {}},
    SystemCase{"simplified chinese", {.LocaleId = 0x0804}, false, 0x04, 0x02, {}},
    SystemCase{"all bits", {.LocaleId = 0xFFFF}, false, 0x3FF, 0x3F, {}},
    SystemCase{"far east off ignores ranges",
               {.LocaleId = 0x0411, .LeadBytes = Ranges{{{0x81, 0x9F}}}},
               false,
               0x11,
               0x01,
               {}},
    SystemCase{
        "code page 932",
        {.LocaleId = 0x0411, .DoubleByte = true, .LeadBytes = Ranges{{{0x81, 0x9F}, {0xE0, 0xFC}}}},
        true,
        0x11,
        0x01,
        {{0x81, 0x9F}, {0xE0, 0xFC}}},
    SystemCase{"ranges unavailable", {.DoubleByte = true}, true, 0x09, 0x01, {}},
    SystemCase{"stops at the zero pair",
               {.DoubleByte = true, .LeadBytes = Ranges{{{0x81, 0x81}, {0, 0}, {0xA0, 0xA1}}}},
               true,
               0x09,
               0x01,
               {{0x81, 0x81}}},
    SystemCase{"reversed pair adds nothing",
               {.DoubleByte = true, .LeadBytes = Ranges{{{0x9F, 0x81}, {0xE0, 0xE0}}}},
               true,
               0x09,
               0x01,
               {{0xE0, 0xE0}}},
    SystemCase{
        "six pairs and the top byte",
        {.DoubleByte = true,
         .LeadBytes = Ranges{{{0x81, 0x81},
                              {0x83, 0x83},
                              {0x85, 0x85},
                              {0x87, 0x87},
                              {0x89, 0x89},
                              {0xFE, 0xFF}}}},
        true,
        0x09,
        0x01,
        {{0x81, 0x81}, {0x83, 0x83}, {0x85, 0x85}, {0x87, 0x87}, {0x89, 0x89}, {0xFE, 0xFF}}}};

INSTANTIATE_TEST_SUITE_P(Table, LoaderSystemLocale, ::testing::ValuesIn(kSystemCases),
                         RowName<SystemCase>);

// The UTF-8 flag is copied from the source's answer, separately from the double-byte flag.
TEST(Loader, Utf8TextFollowsTheSource) {
  ScriptedLocaleSource source(ScriptedLocale{.Utf8 = true});
  SystemLocale locale;
  LoadSystemLocale(source, locale);
  EXPECT_TRUE(locale.Utf8Text);
}

// The scripted source answers the first load from its first locale and the reload from the second.
TEST(RegionalValuesReload, TakesTheUserDefaultFirstAndRebuildsLeadBytesFromEmpty) {
  ScriptedLocale japanese{.Values = {{lv::kSMonthName1, "1月"}},
                          .LocaleId = 0x0411,
                          .DoubleByte = true,
                          .LeadBytes = Ranges{{{0x81, 0x9F}, {0xE0, 0xFC}}}};
  ScriptedLocale korean{.Values = {{lv::kSMonthName1, "1월"}},
                        .LocaleId = 0x0412,
                        .DoubleByte = true,
                        .LeadBytes = Ranges{{{0xA1, 0xFE}}}};
  ScriptedLocaleSource source(japanese, korean);
  NoEraTextService eras;
  RegionalValues values(source, eras);

  values.Load();
  EXPECT_EQ(values.Locale().PrimaryLanguage, 0x11);
  EXPECT_EQ(values.Locale().LeadByteSet, SetOf({{0x81, 0x9F}, {0xE0, 0xFC}}));
  EXPECT_EQ(values.Formats().LongMonthNames[0], "1月");

  // The calls are cleared so that the front entry is the first call of the reload itself.
  source.Calls.clear();
  values.Reload();
  ASSERT_FALSE(source.Calls.empty());
  EXPECT_EQ(source.Calls.front(), "UseUserDefaultLocale");
  EXPECT_EQ(values.Locale().PrimaryLanguage, 0x12);
  EXPECT_EQ(values.Locale().SubLanguage, 0x01);
  // 0x81 to 0xA0 were lead bytes of the first load and are none of the second.
  EXPECT_EQ(values.Locale().LeadByteSet, SetOf({{0xA1, 0xFE}}));
  EXPECT_EQ(values.Formats().LongMonthNames[0], "1월");
}

// A reload to a locale with double-byte off must clear the far-east flag and every lead byte, and
// set the language from the new id.
TEST(RegionalValuesReload, ToALocaleWithoutDoubleByteEmptiesTheSet) {
  ScriptedLocale japanese{
      .LocaleId = 0x0411, .DoubleByte = true, .LeadBytes = Ranges{{{0x81, 0x9F}}}};
  ScriptedLocaleSource source(japanese, ScriptedLocale{.LocaleId = 0x0409});
  NoEraTextService eras;
  RegionalValues values(source, eras);
  values.Load();
  values.Reload();
  EXPECT_FALSE(values.Locale().FarEastLocale);
  EXPECT_TRUE(values.Locale().LeadByteSet.none());
  EXPECT_EQ(values.Locale().PrimaryLanguage, 0x09);
}

}  // namespace
}  // namespace velmora
