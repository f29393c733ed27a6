/*
 * Tests the text form of a date shift and the shifting of date values by it. The parse cases show
 * the accepted form: an optional sign, an optional day count of up to seven digits and one space,
 * hours up to 23, two-digit minutes and optional two-digit seconds, with nothing else around them.
 * DateShiftText always writes a sign and the seconds, and writes days only when there are any.
 * Every expected shift result is built with MakeDateSerial from calendar fields, and results
 * outside years 1 to 9999 give no value.
 */
#include "core/datetime/date_shift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "core/datetime/month_lengths.h"

// The shift of --shift: its text, and the wall-clock arithmetic on date values, against the value
// MakeDateSerial makes of the fields a calendar gives.

namespace velmora {
namespace {

// A calendar moment, passed to MakeDateSerial in this field order.
struct Fields {
  std::uint16_t Year, Month, Day, Hour, Minute, Second, Millisecond;
};

DateSerial Make(const Fields& f) {
  return MakeDateSerial(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond);
}

// Shifts are counted in milliseconds.
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

TEST(ParseDateShift, ReadsASignDaysHoursMinutesAndSeconds) {
  struct Case {
    const char* Text;
    std::optional<std::int64_t> Milliseconds;
  };
  // A case with no value must be refused as a whole, never read in part.
  const Case cases[] = {
      {"1:00", kHour},
      {"+01:00", kHour},
      {"-1:00", -kHour},
      {"-0:30", -30 * kMinute},
      {"00:00", 0},
      {"23:59:59", 23 * kHour + 59 * kMinute + 59 * kSecond},
      {"+1 02:30", kDay + 2 * kHour + 30 * kMinute},
      {"-2 00:00:01", -(2 * kDay + kSecond)},
      {"9999999 23:59:59", kLargestShift},
      {"-9999999 23:59:59", -kLargestShift},
      {"0 7:00", 7 * kHour},
      // Not the form.
      {"", std::nullopt},
      {"1", std::nullopt},
      {"1:0", std::nullopt},
      {"1:000", std::nullopt},
      {"24:00", std::nullopt},
      {"100:00", std::nullopt},
      {"1:60", std::nullopt},
      {"1:00:60", std::nullopt},
      {"1:00:0", std::nullopt},
      {"+-1:00", std::nullopt},
      {"+ 1:00", std::nullopt},
      {"1  1:00", std::nullopt},
      {"10000000 00:00", std::nullopt},
      {"1d 1:00", std::nullopt},
      {"1:00 ", std::nullopt},
      {" 1:00", std::nullopt},
      {"1:00:00:00", std::nullopt},
      {"1.00", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DateShift> shift = ParseDateShift(c.Text);
    ASSERT_EQ(shift.has_value(), c.Milliseconds.has_value()) << "'" << c.Text << "'";
    if (shift) {
      EXPECT_EQ(shift->Milliseconds, *c.Milliseconds) << "'" << c.Text << "'";
    }
  }
}

// Hours, minutes and seconds are written with two digits each, whatever the input held.
TEST(DateShiftText, WritesTheShiftInFullAndReadsBack) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {kHour, "+01:00:00"},
      {-30 * kMinute, "-00:30:00"},
      {0, "+00:00:00"},
      {kDay + 2 * kHour + 30 * kMinute + 5 * kSecond, "+1 02:30:05"},
      {-kLargestShift, "-9999999 23:59:59"},
  };
  for (const auto& [milliseconds, text] : cases) {
    EXPECT_EQ(DateShiftText(DateShift{milliseconds}), text);
    // Each written text must parse back to the same shift.
    EXPECT_EQ(ParseDateShift(text), DateShift{milliseconds}) << text;
  }
}

TEST(ShiftDateSerial, MovesTheWallClockAcrossDaysMonthsYearsAndLeapDays) {
  struct Case {
    Fields From;
    std::int64_t By;
    std::optional<Fields> To;
  };
  // The last case spans the whole calendar: 3,652,058 days lead from 1 January of year 1 to 31
  // December 9999, and 86,399,999 milliseconds are one short of a further day.
  const Case cases[] = {
      {{2024, 1, 5, 9, 3, 7, 42}, kHour, Fields{2024, 1, 5, 10, 3, 7, 42}},
      {{2024, 1, 5, 9, 3, 7, 42}, -kHour, Fields{2024, 1, 5, 8, 3, 7, 42}},
      // The end of a day, a month and a year, both ways.
      {{2023, 12, 31, 23, 30, 0, 0}, kHour, Fields{2024, 1, 1, 0, 30, 0, 0}},
      {{2024, 1, 1, 0, 30, 0, 0}, -kHour, Fields{2023, 12, 31, 23, 30, 0, 0}},
      {{2024, 4, 30, 22, 0, 0, 0}, 3 * kHour, Fields{2024, 5, 1, 1, 0, 0, 0}},
      // Leap days: 2024 and 2000 have one, 2023 and 1900 none.
      {{2024, 2, 28, 23, 30, 0, 0}, kHour, Fields{2024, 2, 29, 0, 30, 0, 0}},
      {{2024, 2, 29, 23, 0, 0, 0}, kHour, Fields{2024, 3, 1, 0, 0, 0, 0}},
      {{2023, 2, 28, 23, 0, 0, 0}, kHour, Fields{2023, 3, 1, 0, 0, 0, 0}},
      {{2000, 2, 28, 12, 0, 0, 0}, kDay, Fields{2000, 2, 29, 12, 0, 0, 0}},
      {{1900, 2, 28, 12, 0, 0, 0}, kDay, Fields{1900, 3, 1, 12, 0, 0, 0}},
      {{2024, 3, 1, 0, 0, 0, 0}, -kSecond, Fields{2024, 2, 29, 23, 59, 59, 0}},
      {{2023, 3, 1, 6, 0, 0, 0}, -365 * kDay, Fields{2022, 3, 1, 6, 0, 0, 0}},
      {{2024, 3, 1, 6, 0, 0, 0}, -365 * kDay, Fields{2023, 3, 2, 6, 0, 0, 0}},
      // Across day 0 of the date values, 30 December 1899, where their fraction turns round.
      {{1899, 12, 30, 1, 0, 0, 0}, -2 * kHour, Fields{1899, 12, 29, 23, 0, 0, 0}},
      {{1899, 12, 29, 18, 0, 0, 500}, 12 * kHour, Fields{1899, 12, 30, 6, 0, 0, 500}},
      // The ends of the calendar.
      {{9999, 12, 31, 23, 59, 58, 999}, kSecond, Fields{9999, 12, 31, 23, 59, 59, 999}},
      {{9999, 12, 31, 23, 59, 59, 0}, kSecond, std::nullopt},
      {{1, 1, 1, 0, 0, 1, 0}, -kSecond, Fields{1, 1, 1, 0, 0, 0, 0}},
      {{1, 1, 1, 0, 0, 0, 0}, -1, std::nullopt},
      {{2024, 1, 5, 9, 3, 7, 42}, kLargestShift, std::nullopt},
      {{2024, 1, 5, 9, 3, 7, 42}, -kLargestShift, std::nullopt},
      {{1, 1, 1, 0, 0, 0, 0},
       (3'652'058LL) * kDay + 86'399'999,
       Fields{9999, 12, 31, 23, 59, 59, 999}},
  };
  for (const Case& c : cases) {
    const std::optional<DateSerial> shifted = ShiftDateSerial(Make(c.From), DateShift{c.By});
    ASSERT_EQ(shifted.has_value(), c.To.has_value())
        << c.From.Year << "-" << c.From.Month << "-" << c.From.Day << " by " << c.By;
    if (shifted) {
      // Bit for bit the value of the fields.
      EXPECT_EQ(*shifted, Make(*c.To))
          << c.From.Year << "-" << c.From.Month << "-" << c.From.Day << " by " << c.By;
    }
  }
}

TEST(ShiftDateSerial, ADayOnIsTheCalendarsNextDayEveryDayOfFourCenturies) {
  // The calendar's next day, counted by the month lengths, against a shift of 24 hours, at a
  // time of day that changes from day to day; and the shift back returns the value itself.
  std::mt19937 random(27);
  Fields day{1899, 1, 1, 0, 0, 0, 0};
  // 146,097 days are exactly 400 Gregorian years, so the walk from 1 January 1899 ends on 1
  // January 2299.
  for (int count = 0; count < 146'097; ++count) {
    const auto& lengths = MonthLengthsOf(day.Year);
    Fields next = day;
    // MonthLengthsOf gives the year's lengths indexed from zero, February by the leap rule, while
    // months count from one.
    if (++next.Day > lengths[next.Month - 1u]) {
      next.Day = 1;
      if (++next.Month > 12) {
        next.Month = 1;
        ++next.Year;
      }
    }
    // Both days get the same fresh hour and millisecond, so only the date differs between them.
    day.Hour = next.Hour = static_cast<std::uint16_t>(random() % 24);
    day.Millisecond = next.Millisecond = static_cast<std::uint16_t>(random() % 1000);
    const DateSerial value = Make(day);
    const std::optional<DateSerial> moved = ShiftDateSerial(value, DateShift{kDay});
    ASSERT_TRUE(moved.has_value());
    ASSERT_EQ(*moved, Make(next)) << day.Year << "-" << day.Month << "-" << day.Day;
    // Shifting back must return the exact value, so the shift loses nothing to rounding in either
    // direction.
    ASSERT_EQ(ShiftDateSerial(*moved, DateShift{-kDay}), value);
    day = next;
  }
  EXPECT_EQ(day.Year, 2299);
}

}  // namespace
}  // namespace velmora
