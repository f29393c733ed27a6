#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/regional/locale_source.h"

namespace velmora {

// Reads one locale value by its kind. Each kind decides what a failed query, an empty value and
// a value that does not fit become, so a field never holds something the platform did not give
// unless it is the field's fallback. Nothing here raises.
class LocaleValueReader {
 public:
  // Room for the values of text, name and number kinds, terminator included.
  static constexpr std::size_t kTextBufferSize = 256;
  // Room for one byte and its terminator: a separator of two bytes does not fit.
  static constexpr std::size_t kByteBufferSize = 2;

  explicit LocaleValueReader(LocaleSource& source) : source_(source) {}

  // The value, or the fallback when the query fails; an empty value stays empty.
  std::string Text(std::uint32_t type, std::string_view fallback);
  // The value's single byte; '\0' for an empty value; the fallback when the query fails or the
  // value is longer than one byte.
  char Byte(std::uint32_t type, char fallback);
  // Like Text, but an empty value also gives the fallback.
  std::string Name(std::uint32_t type, std::string_view fallback);
  // The value read as an integer; the fallback text stands for a failed query, and a text that
  // is no integer reads as the fallback text's number.
  int Number(std::uint32_t type, std::string_view fallback);

 private:
  LocaleSource& source_;
};

// The whole text as a decimal integer (an optional "-" and digits), or no value.
std::optional<int> ParseLocaleInteger(std::string_view text);

}  // namespace velmora
