/*
 * Builds DateSerial values from calendar fields and splits them back into fields. MakeDateSerial
 * checks the date, then the time, turns the date into a day count and the time into a fraction of
 * a day, and joins the two through the detail helpers. CheckDateSerialFields runs the same two
 * checks and makes no value. The split functions go through a DayStamp from ToDayStamp, so every
 * error of the split is raised there.
 */
#include "core/datetime/date_serial.h"

#include <cstdint>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/day_stamp.h"
#include "core/datetime/detail/civil_days.h"
#include "core/datetime/detail/extended_arithmetic.h"
#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"

namespace velmora {

namespace {

// Whole and simple fractions of a day come out exact through both roundings.
static_assert(detail::DayFraction(kMsPerDay / 2) == 0.5);
static_assert(detail::DayFraction(kMsPerDay / 4) == 0.25);
// A day before day 0 takes its fraction away rather than adding it: day -1 and half a day join to
// -1.5.
static_assert(detail::JoinDayAndFraction(-1, 0.5) == -1.5);
static_assert(detail::JoinDayAndFraction(1, 0.25) == 1.25);

}  // namespace

DateSerial MakeDateSerial(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                          std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                          std::uint16_t millisecond) {
  // The date is checked first, so fields with both a bad date and a bad time raise the date error.
  if (!detail::IsValidDate(year, month, day)) {
    throw EConvertError(resource_strings::kDateEncodeError);
  }
  const std::int32_t dayCount = detail::DayCountOf(year, month, day);
  if (!detail::IsValidTime(hour, minute, second, millisecond)) {
    throw EConvertError(resource_strings::kTimeEncodeError);
  }
  // The time is counted in milliseconds of the day, then turned into a fraction of a day, so 12:00
  // gives 0.5.
  const double fraction = detail::DayFraction(detail::MsOfDayOf(hour, minute, second, millisecond));
  return detail::JoinDayAndFraction(dayCount, fraction);
}

void CheckDateSerialFields(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                           std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                           std::uint16_t millisecond) {
  if (!detail::IsValidDate(year, month, day)) {
    throw EConvertError(resource_strings::kDateEncodeError);
  }
  if (!detail::IsValidTime(hour, minute, second, millisecond)) {
    throw EConvertError(resource_strings::kTimeEncodeError);
  }
}

DateFields SplitDateSerialDate(DateSerial value) {
  return DateOfDayStamp(ToDayStamp(value));
}

TimeFields SplitDateSerialTime(DateSerial value) {
  return TimeOfDayStamp(ToDayStamp(value));
}

SplitFields SplitDateSerial(DateSerial value) {
  const DayStamp stamp = ToDayStamp(value);
  // One stamp serves both halves, so the value is converted, and any error raised, once.
  return SplitFields{DateOfDayStamp(stamp), TimeOfDayStamp(stamp)};
}

}  // namespace velmora
