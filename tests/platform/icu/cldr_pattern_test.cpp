/*
 * Tests three readings of CLDR patterns held in ICU strings, each as a parameterised table with
 * one test per row. DatePictureFromCldr rewrites the pattern letters as d, M, y and g letters.
 * NumericFieldSeparator finds the text between the first two numeric fields. ClockSettingsOf reads
 * the clock kind, the leading zero and where the marker sits from a short time pattern.
 */
#include "platform/icu/cldr_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// U and Utf8 convert between the tables' UTF-8 literals and ICU strings, so that the rows can hold
// non-ASCII patterns.
icu::UnicodeString U(const char* utf8) {
  return icu::UnicodeString::fromUTF8(utf8);
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

struct PictureCase {
  const char* Cldr;
  const char* Picture;
};

class DatePictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DatePictures, FromCldrLetters) {
  EXPECT_EQ(Utf8(DatePictureFromCldr(U(GetParam().Cldr))), GetParam().Picture) << GetParam().Cldr;
}

// Any G run becomes gg, and any y run except yy becomes yyyy, so yyy widens. MMMMM narrows to MMM
// and L becomes M. E, and EEEEEE, become ddd, while EEEE and cccc become dddd. Letters with no
// match (e, D, w, Q) are dropped but their spaces stay, so "D w Q d" gives three spaces and d. In
// "dEEEE" an empty quoted pair keeps d and dddd from reading as one run of six d.
INSTANTIATE_TEST_SUITE_P(
    Table, DatePictures,
    ::testing::Values(
        PictureCase{"EEEE, MMMM d, y", "dddd, MMMM d, yyyy"}, PictureCase{"M/d/yy", "M/d/yy"},
        PictureCase{"dd.MM.yy", "dd.MM.yy"}, PictureCase{"EEEE, d. MMMM y", "dddd, d. MMMM yyyy"},
        PictureCase{"y年M月d日EEEE", "yyyy年M月d日dddd"}, PictureCase{"GGGGGy/M/d", "ggyyyy/M/d"},
        PictureCase{"Gy年M月d日EEEE", "ggyyyy年M月d日dddd"}, PictureCase{"G y", "gg yyyy"},
        PictureCase{"yyyy", "yyyy"}, PictureCase{"yyy", "yyyy"}, PictureCase{"MMMMM", "MMM"},
        PictureCase{"LLLL y", "MMMM yyyy"}, PictureCase{"E d", "ddd d"},
        PictureCase{"EEEEEE d", "ddd d"}, PictureCase{"cccc", "dddd"}, PictureCase{"e", ""},
        // Literal text stays quoted; a quote of one kind is written in the other.
        PictureCase{"d 'de' MMMM 'de' y", "d 'de' MMMM 'de' yyyy"},
        PictureCase{"EEEEที่ d MMMM G y", "ddddที่ d MMMM gg yyyy"},
        PictureCase{"d MMM ''yy", "d MMM \"'\"yy"},
        PictureCase{"'o''clock' y", "'o'\"'\"'clock' yyyy"}, PictureCase{"y\"M", "yyyy'\"'M"},
        PictureCase{"'/' y", "'/' yyyy"},
        // Fields that meet are kept apart.
        PictureCase{"dEEEE", "d''dddd"}, PictureCase{"yy'y'", "yy'y'"},
        PictureCase{"D w Q d", "   d"}, PictureCase{"", ""}));

// A null Separator means none may be found. An empty one, as for yyyyMMdd, means one is found but
// it is empty.
struct SeparatorCase {
  const char* Cldr;
  const char* Separator;  // nullptr: none
};

class Separators : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(Separators, BetweenTheFirstNumericFields) {
  std::optional<icu::UnicodeString> separator = NumericFieldSeparator(U(GetParam().Cldr));
  if (GetParam().Separator == nullptr) {
    EXPECT_FALSE(separator) << GetParam().Cldr;
  } else {
    ASSERT_TRUE(separator) << GetParam().Cldr;
    EXPECT_EQ(Utf8(*separator), GetParam().Separator) << GetParam().Cldr;
  }
}

// The separator is the literal text between the first two numeric fields, with quotes removed and
// of any length: ". " in the Korean row, " h " around a quoted h, and 時. An era, a marker or text
// before the first field is skipped. A month name between the two numbers, as in "d MMM y", gives
// none, while in "MMM d, y" the ", " between d and y counts.
INSTANTIATE_TEST_SUITE_P(
    Table, Separators,
    ::testing::Values(SeparatorCase{"M/d/yy", "/"}, SeparatorCase{"dd.MM.yy", "."},
                      SeparatorCase{"yy. M. d.", ". "}, SeparatorCase{"GGGGGy/M/d", "/"},
                      SeparatorCase{"y-MM-dd", "-"}, SeparatorCase{"yyyyMMdd", ""},
                      SeparatorCase{"d MMM y", nullptr}, SeparatorCase{"MMM d, y", ", "},
                      SeparatorCase{"h:mm a", ":"}, SeparatorCase{"a h:mm", ":"},
                      SeparatorCase{"Bh:mm", ":"}, SeparatorCase{"HH.mm", "."},
                      SeparatorCase{"HH 'h' mm", " h "}, SeparatorCase{"H時mm分", "時"},
                      SeparatorCase{"''", nullptr}));

struct ClockCase {
  const char* Cldr;
  bool HasHour;
  ClockSettings Want;
};

class Clocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(Clocks, FromTheShortTimePattern) {
  std::optional<ClockSettings> clock = ClockSettingsOf(U(GetParam().Cldr));
  ASSERT_EQ(clock.has_value(), GetParam().HasHour) << GetParam().Cldr;
  if (clock) {
    EXPECT_EQ(clock->TwelveHour, GetParam().Want.TwelveHour) << GetParam().Cldr;
    EXPECT_EQ(clock->LeadingZero, GetParam().Want.LeadingZero) << GetParam().Cldr;
    EXPECT_EQ(clock->MarkerFirst, GetParam().Want.MarkerFirst) << GetParam().Cldr;
  }
}

// h and K give a twelve-hour clock and H and k a 24-hour one, and a doubled hour letter sets the
// leading zero. MarkerFirst holds when a or B comes before the hour. A quoted 'a' is literal text
// and marks nothing, and a pattern with no hour gives no settings at all.
INSTANTIATE_TEST_SUITE_P(Table, Clocks,
                         ::testing::Values(ClockCase{"h:mm a", true, {true, false, false}},
                                           ClockCase{"a h:mm", true, {true, false, true}},
                                           ClockCase{"Bh:mm", true, {true, false, true}},
                                           ClockCase{"hh:mm b", true, {true, true, false}},
                                           ClockCase{"H:mm", true, {false, false, false}},
                                           ClockCase{"HH:mm", true, {false, true, false}},
                                           ClockCase{"K:mm a", true, {true, false, false}},
                                           ClockCase{"kk:mm", true, {false, true, false}},
                                           ClockCase{"'a' H:mm", true, {false, false, false}},
                                           ClockCase{"mm:ss", false, {}}));

}  // namespace
}  // namespace velmora
