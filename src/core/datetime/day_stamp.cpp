#include "core/datetime/day_stamp.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/detail/civil_days.h"
#include "core/datetime/detail/extended_arithmetic.h"
#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"

namespace velmora {

namespace {

// The unsigned division of a 64-bit dividend by the 32-bit day length, whose quotient must fit
// 32 bits as the 32-bit machine's divide instruction requires.
struct DayDivision {
  std::uint32_t Days = 0;
  std::int32_t MsOfDay = 0;  // [0, 86'399'999]
};

DayDivision DivideIntoDays(std::uint64_t ms) {
  constexpr auto kDivisor = static_cast<std::uint64_t>(kMsPerDay);
  const std::uint64_t days = ms / kDivisor;
  if (days > std::numeric_limits<std::uint32_t>::max()) {
    throw EIntDivError(resource_strings::kIntDivError);
  }
  return DayDivision{static_cast<std::uint32_t>(days), static_cast<std::int32_t>(ms % kDivisor)};
}

}  // namespace

DayStamp ToDayStamp(DateSerial value) {
  const std::optional<std::int64_t> ms = detail::MillisecondCount(value);
  if (!ms) throw EInvalidOp(resource_strings::kInvalidOp);
  constexpr auto kEpoch = static_cast<std::uint32_t>(kEpochDayNumber);
  // The day number is a signed 32-bit field: sums past its range wrap, as its 32-bit
  // arithmetic does, and the conversion back to signed keeps the two's complement bits.
  if (*ms >= 0) {
    const DayDivision division = DivideIntoDays(static_cast<std::uint64_t>(*ms));
    return DayStamp{division.MsOfDay, static_cast<std::int32_t>(division.Days + kEpoch)};
  }
  // Before day 0 the value counts back from it: the size of the count gives the day and the
  // time of day. 0 - M is 2^63 for the most negative count, still a valid unsigned dividend.
  const DayDivision division = DivideIntoDays(0 - static_cast<std::uint64_t>(*ms));
  return DayStamp{division.MsOfDay, static_cast<std::int32_t>(kEpoch - division.Days)};
}

DateFields DateOfDayStamp(const DayStamp& stamp) {
  const detail::CivilDate date = detail::CivilDateOf(stamp.DayNumber);
  return DateFields{date.Year, date.Month, date.Day, detail::DayOfWeekOf(stamp.DayNumber)};
}

TimeFields TimeOfDayStamp(const DayStamp& stamp) {
  const auto ms = static_cast<std::uint32_t>(stamp.MsOfDay);  // [0, 86'399'999]
  const std::uint32_t minutes = ms / kMsPerMinute;            // [0, 1'439]
  const std::uint32_t rest = ms % kMsPerMinute;               // [0, 59'999]
  return TimeFields{static_cast<std::uint16_t>(minutes / 60),
                    static_cast<std::uint16_t>(minutes % 60),
                    static_cast<std::uint16_t>(rest / kMsPerSecond),
                    static_cast<std::uint16_t>(rest % kMsPerSecond)};
}

}  // namespace velmora
