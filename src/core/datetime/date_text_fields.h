#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// The pieces the readers of dates written as text share (a photo's Exif and XMP, a video's
// container): fixed-width digit fields, and the blank dates devices write when their clock was
// never set.

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A run of exactly width digits (at most four) at text[position]; -1 when the bytes there are
// not that.
constexpr int DigitsAt(std::string_view text, std::size_t position, std::size_t width) {
  if (position + width > text.size()) {
    return -1;
  }
  int value = 0;  // [0, 9999]: at most four digits
  for (std::size_t i = position; i < position + width; ++i) {
    if (!IsDigit(text[i])) {
      return -1;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Whether every byte is a zero digit or one of marks (the separators, blanks): the device knew
// no field.
constexpr bool NothingKnown(std::string_view text, std::string_view marks) {
  for (const char c : text) {
    if (c != '0' && marks.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

static_assert(DigitsAt("2024:01", 0, 4) == 2024 && DigitsAt("2024:01", 5, 2) == 1 &&
              DigitsAt("20x4", 0, 4) == -1 && DigitsAt("20", 0, 4) == -1);
static_assert(NothingKnown("0000:00:00 00:00:00", ": ") && !NothingKnown("0000:01", ":"));

}  // namespace velmora
