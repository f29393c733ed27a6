#pragma once

#include <cstdint>

namespace velmora {

// A point in local time: whole days since 30 December 1899, plus the fraction of the day for
// days from then on, minus it for days before. The value is stored exactly as the program's
// reference behaviour stores it: every arithmetic step is rounded to a 64-bit significand first
// and then to the 53 bits of a double. The steps are computed with integers, so the bits are the
// same on every compiler and CPU.
using DateSerial = double;

// The fields of a DateSerial as SplitDateSerial gives them.
struct DateFields {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t DayOfWeek = 0;  // 1 = Sunday ... 7 = Saturday
};

struct TimeFields {
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Millisecond = 0;
};

// Raises EConvertError: the date error when year, month or day is out of range (the time fields
// are then not looked at), otherwise the time error when a time field is out of range.
DateSerial MakeDateSerial(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                          std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                          std::uint16_t millisecond);

// Raises what MakeDateSerial raises for the same fields, and makes no value: for a stamp that
// must be one MakeDateSerial accepts but is not written out.
void CheckDateSerialFields(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                           std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                           std::uint16_t millisecond);

// Each half depends on the value alone. Raises EInvalidOp for a value whose millisecond count
// does not fit a signed 64-bit integer (and for NaN and infinities), EIntDivError for a value
// 2^32 days or more from day 0. A day before 1 January of year 1 gives year, month and day 0.
DateFields SplitDateSerialDate(DateSerial value);
TimeFields SplitDateSerialTime(DateSerial value);

struct SplitFields {
  DateFields Date;
  TimeFields Time;
};
SplitFields SplitDateSerial(DateSerial value);

}  // namespace velmora
