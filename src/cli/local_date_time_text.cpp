/*
 * Checks text against one fixed layout, "YYYY-MM-DD hh:mm:ss" with an optional ".zzz". The text is
 * read field by field through DigitsAt, testing the separator after each field, and the
 * milliseconds are read last.
 */
#include "cli/local_date_time_text.h"

#include <array>

namespace velmora::cli {

namespace {

// A run of exactly `width` ASCII digits at text[position], read as a number.
std::optional<std::uint16_t> DigitsAt(std::string_view text, std::size_t position,
                                      std::size_t width) {
  // The bounds test keeps every read inside text, so a short text gives no value rather than
  // reading past its end.
  if (position + width > text.size()) {
    return std::nullopt;
  }
  unsigned value = 0;  // [0, 9999]: at most four digits
  for (std::size_t i = position; i < position + width; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    // No overflow: with at most four digits the value stays below 10000, which fits std::uint16_t.
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<LocalDateTimeFields> ParseLocalDateTime(std::string_view text) {
  // "YYYY-MM-DD hh:mm:ss": each field's offset and width, and the separator that follows it.
  struct Field {
    std::size_t Position;
    std::size_t Width;
    // The last field has no separator: after the seconds the text either ends or continues with
    // ".zzz", which is checked separately.
    char After;  // '\0' for the last field
  };
  constexpr std::array<Field, 6> kFields = {
      {{0, 4, '-'}, {5, 2, '-'}, {8, 2, ' '}, {11, 2, ':'}, {14, 2, ':'}, {17, 2, '\0'}}};
  constexpr std::size_t kSecondsEnd = 19;
  // "2019-01-01 12:34:56.789" is 23 characters: 19 for the seconds plus '.', then three digits.
  constexpr std::size_t kWithMilliseconds = kSecondsEnd + 4;

  // Only these two lengths pass, so the width checks below can never run out of text.
  if (text.size() != kSecondsEnd && text.size() != kWithMilliseconds) {
    return std::nullopt;
  }
  std::array<std::uint16_t, 6> values{};
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const Field& field = kFields[i];
    const std::optional<std::uint16_t> value = DigitsAt(text, field.Position, field.Width);
    if (!value) {
      return std::nullopt;
    }
    values[i] = *value;
    // Skipping the test for the last field avoids reading text[19], which is one past the end of a
    // 19-character text.
    if (field.After != '\0' && text[field.Position + field.Width] != field.After) {
      return std::nullopt;
    }
  }
  // Without ".zzz" the millisecond stays 0.
  LocalDateTimeFields fields{values[0], values[1], values[2], values[3], values[4], values[5], 0};
  if (text.size() == kWithMilliseconds) {
    const std::optional<std::uint16_t> milliseconds = DigitsAt(text, kSecondsEnd + 1, 3);
    // Index 19 must hold '.', followed by exactly three digits at 20 to 22.
    if (text[kSecondsEnd] != '.' || !milliseconds) {
      return std::nullopt;
    }
    fields.Millisecond = *milliseconds;
  }
  return fields;
}

}  // namespace velmora::cli
