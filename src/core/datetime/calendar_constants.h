#pragma once

#include <cstdint>

namespace velmora {

// The fixed numbers of the DateSerial calendar and clock.
inline constexpr std::int32_t kMsPerDay = 86'400'000;
inline constexpr std::int32_t kMsPerHour = 3'600'000;
inline constexpr std::int32_t kMsPerMinute = 60'000;
inline constexpr std::int32_t kMsPerSecond = 1'000;

// The day number (1 January of year 1 is day 1) of 30 December 1899, day 0 of DateSerial.
inline constexpr std::int32_t kEpochDayNumber = 693'594;

inline constexpr std::int32_t kDaysPer400Years = 146'097;
// 100 years that end in a common century year.
inline constexpr std::int32_t kDaysPer100Years = 36'524;
// 4 years that end in a leap year.
inline constexpr std::int32_t kDaysPer4Years = 1'461;
inline constexpr std::int32_t kDaysPerCommonYear = 365;

// The last year MakeDateSerial accepts.
inline constexpr std::uint16_t kLastYear = 9'999;

static_assert(kMsPerDay == 24 * kMsPerHour && kMsPerHour == 60 * kMsPerMinute &&
              kMsPerMinute == 60 * kMsPerSecond);
static_assert(kDaysPer4Years == 4 * kDaysPerCommonYear + 1);
static_assert(kDaysPer100Years == 25 * kDaysPer4Years - 1);
static_assert(kDaysPer400Years == 4 * kDaysPer100Years + 1);

}  // namespace velmora
