#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::cli {

// The fields of a local date-time as --at writes it.
struct LocalDateTimeFields {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Millisecond = 0;
};

// Reads "YYYY-MM-DD hh:mm:ss" with an optional ".zzz", digits in exactly those places. Only the
// shape is checked: whether the fields form a date and a time is MakeDateSerial's to say. No
// value for any other text.
std::optional<LocalDateTimeFields> ParseLocalDateTime(std::string_view text);

}  // namespace velmora::cli
