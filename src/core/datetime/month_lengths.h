#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// The Gregorian rule, applied to every year from year 1 on. The year is the 16-bit field the
// calendar records carry, also where the split has wrapped it past 65535.
constexpr bool IsLeapYear(std::uint16_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Lengths of the months, January first: row 0 for a common year, row 1 for a leap year.
inline constexpr std::array<std::array<std::uint16_t, 12>, 2> MonthLengths = {{
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

constexpr const std::array<std::uint16_t, 12>& MonthLengthsOf(std::uint16_t year) {
  return MonthLengths[IsLeapYear(year) ? 1 : 0];
}

namespace detail {
constexpr int SumOf(const std::array<std::uint16_t, 12>& row) {
  int sum = 0;
  for (std::uint16_t length : row) sum += length;
  return sum;
}
}  // namespace detail

static_assert(detail::SumOf(MonthLengths[0]) == 365 && detail::SumOf(MonthLengths[1]) == 366);
static_assert(!IsLeapYear(1900) && IsLeapYear(2000) && !IsLeapYear(2100) && IsLeapYear(2400));

}  // namespace velmora
