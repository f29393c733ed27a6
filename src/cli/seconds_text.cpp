/*
 * Reads and writes the seconds of --settle and --poll as decimal text, to the nanosecond;
 * SecondsText drops the fraction's trailing zeros, so its text reads back through ParseSeconds.
 */
#include "cli/seconds_text.h"

#include <cstdint>
#include <string>

namespace velmora::cli {

std::optional<std::chrono::nanoseconds> ParseSeconds(std::string_view text) {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;  // nanoseconds
  // A tenth of a second in nanoseconds; after nine fraction digits it is 0, so later digits add
  // nothing.
  std::int64_t scale = 100'000'000;
  bool digits = false;
  bool inFraction = false;
  for (const char byte : text) {
    if (byte == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (byte < '0' || byte > '9') {
      return std::nullopt;
    }
    digits = true;
    const int digit = byte - '0';
    if (inFraction) {
      // Digits past the nanosecond are no longer told apart.
      fraction += digit * scale;
      scale /= 10;
    } else {
      whole = whole * 10 + digit;
      // Checked at each digit, so whole cannot overflow.
      if (whole > kLongestSeconds.count()) {
        return std::nullopt;
      }
    }
  }
  const std::chrono::nanoseconds span =
      std::chrono::seconds(whole) + std::chrono::nanoseconds(fraction);
  // An empty text or a lone "." has no digits; "86400.5" passes the whole-part check but fails
  // here.
  if (!digits || span > kLongestSeconds) {
    return std::nullopt;
  }
  return span;
}

std::string SecondsText(std::chrono::nanoseconds span) {
  const std::int64_t count = span.count();
  std::string text = std::to_string(count / 1'000'000'000);
  // Adding a second pads the remainder to nine digits: 1'250'000'000 gives "1250000000", then
  // "250000000", trimmed to "25".
  std::string fraction = std::to_string(1'000'000'000 + count % 1'000'000'000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') {
    fraction.pop_back();
  }
  if (!fraction.empty()) {
    text += '.' + fraction;
  }
  return text;
}

}  // namespace velmora::cli
