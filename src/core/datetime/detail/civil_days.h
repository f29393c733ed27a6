#pragma once

#include <cstdint>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/date_serial.h"
#include "core/datetime/month_lengths.h"

// The day arithmetic of DateSerial: from calendar fields to a day count and from a day number
// back to calendar fields, in the proleptic Gregorian calendar from 1 January of year 1.
namespace velmora::detail {

constexpr bool IsValidDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  return year >= 1 && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= MonthLengthsOf(year)[month - 1];
}

constexpr bool IsValidTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                           std::uint16_t millisecond) {
  return hour < 24 && minute < 60 && second < 60 && millisecond < 1000;
}

// Days from 30 December 1899 to a valid date (IsValidDate), negative before it.
constexpr std::int32_t DayCountOf(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  const auto& lengths = MonthLengthsOf(year);
  std::int32_t dayOfYear = day;  // [1, 366] once the months before are added
  for (int m = 1; m < month; ++m) dayOfYear += lengths[static_cast<unsigned>(m - 1)];
  const std::int32_t i = year - 1;  // whole years before this one: [0, 9998]
  const std::int32_t daysBefore = 365 * i + i / 4 - i / 100 + i / 400;  // [0, 3'651'692]
  return daysBefore + dayOfYear - kEpochDayNumber;                      // [-693'593, 2'958'465]
}

// Milliseconds since midnight of a valid time (IsValidTime): [0, 86'399'999].
constexpr std::uint32_t MsOfDayOf(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                                  std::uint16_t millisecond) {
  return hour * std::uint32_t{kMsPerHour} + minute * std::uint32_t{kMsPerMinute} +
         second * std::uint32_t{kMsPerSecond} + millisecond;
}

static_assert(DayCountOf(1899, 12, 30) == 0, "day 0 of DateSerial is 30 December 1899");
static_assert(DayCountOf(1899, 12, 31) == 1 && DayCountOf(1900, 1, 1) == 2);
static_assert(DayCountOf(1, 1, 1) == 1 - kEpochDayNumber, "1 January of year 1 is day number 1");
static_assert(DayCountOf(kLastYear, 12, 31) == 2'958'465);
static_assert(DayCountOf(kLastYear, 12, 31) < (1 << 22) && -DayCountOf(1, 1, 1) < (1 << 22),
              "the join's exact sum needs day counts below 2^22");
static_assert(MsOfDayOf(23, 59, 59, 999) == kMsPerDay - 1);

// 1 = Sunday ... 7 = Saturday: day numbers that are multiples of 7 fall on a Sunday. Day numbers
// of 0 or less continue the week backward (floored modulo), so the field stays in [1, 7] there.
constexpr std::uint16_t DayOfWeekOf(std::int32_t dayNumber) {
  const std::int32_t rest = dayNumber % 7;  // (-7, 7)
  return static_cast<std::uint16_t>((rest < 0 ? rest + 7 : rest) + 1);
}

static_assert(DayOfWeekOf(kEpochDayNumber) == 7, "30 December 1899 is a Saturday");
static_assert(DayOfWeekOf(1) == 2, "1 January of year 1 is a Monday");

struct CivilDate {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
};

// The date of a day number, right from 1 January of year 1 (day 1) to 31 December 65535. Past
// that the year is the 16-bit field, wrapped; a day number of 0 or less gives year, month and
// day 0.
constexpr CivilDate CivilDateOf(std::int32_t dayNumber) {
  if (dayNumber <= 0) return CivilDate{};
  std::uint32_t n = static_cast<std::uint32_t>(dayNumber) - 1;  // [0, 2^31 - 2]
  // Growing by 400 per cycle in a 16-bit field is the same as adding 400 * cycles and keeping
  // the low 16 bits, which the conversion below does.
  std::uint32_t year = 1 + 400 * (n / kDaysPer400Years);  // below 2^23
  n %= kDaysPer400Years;                                  // [0, 146'096]

  std::uint32_t centuries = n / kDaysPer100Years;  // [0, 4]
  n %= kDaysPer100Years;                           // [0, 36'523]
  if (centuries == 4) {
    // 31 December of the 400th year, the one day the four 36,524-day centuries leave over.
    centuries = 3;
    n += kDaysPer100Years;  // 36'524
  }
  year += 100 * centuries;

  const std::uint32_t groups = n / kDaysPer4Years;  // [0, 25]
  n %= kDaysPer4Years;                              // [0, 1'460]
  year += 4 * groups;

  std::uint32_t years = n / kDaysPerCommonYear;  // [0, 4]
  n %= kDaysPerCommonYear;                       // [0, 364]
  if (years == 4) {
    // 31 December of the leap year that closes a 4-year group.
    years = 3;
    n += kDaysPerCommonYear;  // 365
  }
  year += years;

  const auto year16 = static_cast<std::uint16_t>(year);  // the 16-bit field, wrapped past 65535
  const auto& lengths = MonthLengthsOf(year16);
  std::uint16_t month = 1;
  // n in [0, 365]. Past year 65535 the wrapped year can take a common year's row for a leap
  // year; stopping at December keeps the table read in bounds (the day then reads 32).
  while (month < 12 && n >= lengths[month - 1u]) {
    n -= lengths[month - 1u];
    ++month;
  }
  return CivilDate{year16, month, static_cast<std::uint16_t>(n + 1)};  // day [1, 31], 32 past 65535
}

static_assert(CivilDateOf(1).Year == 1 && CivilDateOf(1).Month == 1 && CivilDateOf(1).Day == 1);
static_assert(CivilDateOf(kEpochDayNumber).Year == 1899 &&
              CivilDateOf(kEpochDayNumber).Month == 12 && CivilDateOf(kEpochDayNumber).Day == 30);

}  // namespace velmora::detail
