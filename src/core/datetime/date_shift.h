#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime/date_serial.h"

namespace velmora {

// A span of wall-clock time by which every date of a batch is moved before it is written: a
// camera's clock an hour behind, or left on home time abroad. It applies to the date as it
// reads, with no time zone: a day is always 24 hours here.
struct DateShift {
  std::int64_t Milliseconds = 0;  // [-kLargestShift, kLargestShift]; negative moves back

  bool operator==(const DateShift&) const = default;
};

// The widest shift ParseDateShift takes: 9,999,999 days, more than any two dates are apart.
inline constexpr std::int64_t kLargestShift =
    std::int64_t{9'999'999} * 86'400'000 + (std::int64_t{23} * 3600 + 59 * 60 + 59) * 1000;

// Reads "[+|-][D ]hh:mm[:ss]": an optional sign (+ when none), an optional count of days of up
// to seven digits followed by one blank, hours of one or two digits (at most 23), then minutes
// and optionally seconds of two digits each (at most 59). No value for any other text.
std::optional<DateShift> ParseDateShift(std::string_view text);

// The shift as ParseDateShift reads it, in full: "+01:00:00", "-1 02:30:00".
std::string DateShiftText(DateShift shift);

// value moved by shift on its wall clock, through day, month and year ends and leap days as
// MakeDateSerial counts them: the value MakeDateSerial makes of the moved fields. No value when
// they fall outside the years 1 to 9999. value is one MakeDateSerial made.
std::optional<DateSerial> ShiftDateSerial(DateSerial value, DateShift shift);

}  // namespace velmora
