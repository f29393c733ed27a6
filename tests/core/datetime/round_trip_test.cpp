/*
 * Round-trips field sets through MakeDateSerial and SplitDateSerial and checks every field against
 * sources of its own. Day of week comes from Sakamoto's formula in one test and from a running
 * counter in the other, and the whole part of each value from a running day count. The last day is
 * walked at every millisecond. Where an x87 unit is present, each emulated step is compared there
 * with the hardware under the program's control word. MismatchLog keeps the first ten mismatches
 * while still counting them all.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/datetime/date_serial.h"
#include "core/datetime/detail/extended_arithmetic.h"
#include "core/datetime/month_lengths.h"
#include "x87_reference.h"

namespace velmora {
namespace {

struct Time {
  std::uint16_t Hour, Minute, Second, Millisecond;
};

// Gregorian day of week by Sakamoto's method, 1 = Sunday ... 7 = Saturday: a formula of its
// own, so the split's day of week is not checked against itself.
std::uint16_t GregorianDayOfWeek(int year, int month, int day) {
  static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the year before, so a leap day comes at the end of the
  // year.
  if (month < 3) year -= 1;
  const int weekday =
      (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % 7;
  // The formula gives 0 for Sunday. For 1 January 1970 it gives 2,447 % 7 = 4, and adding 1 gives
  // 5, Thursday.
  return static_cast<std::uint16_t>(weekday + 1);
}

// Collects the first few mismatches of a long walk, so one failure does not print millions.
class MismatchLog {
 public:
  void Add(const std::string& what) {
    // The count goes on past ten, so Count gives the total while Text holds only the first lines.
    if (count_++ < 10) text_ << what << '\n';
  }
  std::uint64_t Count() const { return count_; }
  std::string Text() const { return text_.str(); }

 private:
  std::uint64_t count_ = 0;
  std::ostringstream text_;
};

std::string Describe(int year, int month, int day, const Time& t, const SplitFields& got) {
  std::ostringstream out;
  out << year << '-' << month << '-' << day << ' ' << t.Hour << ':' << t.Minute << ':' << t.Second
      << '.' << t.Millisecond << " split to " << got.Date.Year << '-' << got.Date.Month << '-'
      << got.Date.Day << " (" << got.Date.DayOfWeek << ") " << got.Time.Hour << ':'
      << got.Time.Minute << ':' << got.Time.Second << '.' << got.Time.Millisecond;
  return out.str();
}

bool SplitsBackTo(const SplitFields& got, int year, int month, int day, std::uint16_t dayOfWeek,
                  const Time& t) {
  return got.Date.Year == year && got.Date.Month == month && got.Date.Day == day &&
         got.Date.DayOfWeek == dayOfWeek && got.Time.Hour == t.Hour &&
         got.Time.Minute == t.Minute && got.Time.Second == t.Second &&
         got.Time.Millisecond == t.Millisecond;
}

TEST(RoundTrip, FirstAndLastDayOfEveryMonthOnBothSidesOfDayZero) {
  const int years[] = {1,    2,    4,    100,  400,  1600, 1601, 1899,
                       1900, 1970, 2000, 2024, 2100, 2400, 9999};
  const Time times[] = {{0, 0, 0, 0},      {0, 0, 0, 1},  {0, 0, 43, 39},   {6, 0, 0, 0},
                        {11, 59, 59, 999}, {12, 0, 0, 0}, {17, 29, 3, 500}, {23, 59, 59, 999}};
  MismatchLog log;
  int checked = 0;
  for (int year : years) {
    const auto y = static_cast<std::uint16_t>(year);
    for (std::uint16_t month = 1; month <= 12; ++month) {
      // The table is indexed from zero, and the lengths include 29 days for February in leap
      // years.
      const std::uint16_t lastDay = MonthLengthsOf(y)[month - 1u];
      for (std::uint16_t day : {std::uint16_t{1}, lastDay}) {
        for (const Time& t : times) {
          const DateSerial value =
              MakeDateSerial(y, month, day, t.Hour, t.Minute, t.Second, t.Millisecond);
          const SplitFields got = SplitDateSerial(value);
          if (!SplitsBackTo(got, year, month, day, GregorianDayOfWeek(year, month, day), t)) {
            log.Add(Describe(year, month, day, t, got));
          }
          ++checked;
        }
      }
    }
  }
  // 15 years, 12 months, the first and last day, and 8 times give 2,880 checks.
  EXPECT_EQ(checked, 15 * 12 * 2 * 8);
  EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// Walks every day from 1 January of year 1 to 31 December 9999 at a few times, counting days
// and the week on its own: the whole part of each value must be that count.
TEST(RoundTrip, EveryDayOfYears1To9999) {
  const Time times[] = {{0, 0, 0, 0}, {12, 34, 56, 789}, {23, 59, 59, 999}};
  MismatchLog log;
  // -693,593 is the value of 1 January of year 1.
  std::int32_t dayCount = -693'593;
  std::uint16_t dayOfWeek = 2;  // 1 January of year 1 is a Monday
  for (int year = 1; year <= 9999; ++year) {
    const auto y = static_cast<std::uint16_t>(year);
    for (std::uint16_t month = 1; month <= 12; ++month) {
      const std::uint16_t length = MonthLengthsOf(y)[month - 1u];
      for (std::uint16_t day = 1; day <= length; ++day) {
        for (const Time& t : times) {
          const DateSerial value =
              MakeDateSerial(y, month, day, t.Hour, t.Minute, t.Second, t.Millisecond);
          // trunc rounds toward zero, so a value below zero keeps its day count: -1.5 gives -1.
          if (std::trunc(value) != dayCount) log.Add("whole part of " + std::to_string(value));
          const SplitFields got = SplitDateSerial(value);
          if (!SplitsBackTo(got, year, month, day, dayOfWeek, t)) {
            log.Add(Describe(year, month, day, t, got));
          }
        }
        ++dayCount;
        // Counts 1 to 7 and then back to 1.
        dayOfWeek = static_cast<std::uint16_t>(dayOfWeek % 7 + 1);
      }
    }
  }
  // After 31 December 9999, day 2,958,465, the counter stands one past it.
  EXPECT_EQ(dayCount, 2'958'466);
  EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// Every millisecond of 31 December 9999, the day on which a millisecond is the smallest part of
// the value's last place, walked once for both the round trip and, where there is an x87 unit,
// the comparison of every step with the hardware.
TEST(RoundTrip, EveryMillisecondOfTheLastDayMatchesTheHardware) {
  constexpr std::int32_t kLastDayCount = 2'958'465;
  constexpr std::uint16_t kFriday = 6;
  MismatchLog roundTrip;
  std::uint64_t fractionMismatches = 0, joinMismatches = 0, countMismatches = 0;
  // This runs alongside the nested loops, so it equals the milliseconds of the day: 00:00:01.000
  // is 1,000.
  std::uint32_t ms = 0;
#if VELMORA_HAS_X87_REFERENCE
  // The scope lasts to the end of the test, covering the whole walk.
  testing::X87ControlScope scope(testing::kProgramControlWord);
#endif
  for (std::uint16_t hour = 0; hour < 24; ++hour) {
    for (std::uint16_t minute = 0; minute < 60; ++minute) {
      for (std::uint16_t second = 0; second < 60; ++second) {
        for (std::uint16_t milli = 0; milli < 1000; ++milli, ++ms) {
          const Time t{hour, minute, second, milli};
          const DateSerial value = MakeDateSerial(9999, 12, 31, hour, minute, second, milli);
          const SplitFields got = SplitDateSerial(value);
          if (!SplitsBackTo(got, 9999, 12, 31, kFriday, t)) {
            roundTrip.Add(Describe(9999, 12, 31, t, got));
          }
#if VELMORA_HAS_X87_REFERENCE
          const double fraction = detail::DayFraction(ms);
          if (std::bit_cast<std::uint64_t>(fraction) !=
              std::bit_cast<std::uint64_t>(testing::X87DayFraction(ms))) {
            ++fractionMismatches;
          }
          if (std::bit_cast<std::uint64_t>(value) !=
              std::bit_cast<std::uint64_t>(testing::X87Join(kLastDayCount, fraction))) {
            ++joinMismatches;
          }
          const std::int64_t hardwareCount =
              testing::X87StoreInt64(testing::X87MillisecondProduct(value)).Value;
          if (detail::MillisecondCount(value) != hardwareCount) ++countMismatches;
#endif
        }
      }
    }
  }
#if VELMORA_HAS_X87_REFERENCE
  testing::ReportComparedValues("every millisecond of the last day", ms);
#endif
  // 24 * 60 * 60 * 1,000 milliseconds.
  EXPECT_EQ(ms, 86'400'000u);
  EXPECT_EQ(roundTrip.Count(), 0u) << roundTrip.Text();
  EXPECT_EQ(fractionMismatches, 0u);
  EXPECT_EQ(joinMismatches, 0u);
  EXPECT_EQ(countMismatches, 0u);
}

}  // namespace
}  // namespace velmora
