#pragma once

#include <cstddef>
#include <string_view>

#include "core/naming/system_locale.h"

namespace velmora::naming_detail {

// One character of a text in the system's character set, as the pattern scans see it.
struct PatternCharacter {
  std::size_t Length;  // 1, or 2 for a double-byte character taken whole
  // Opened by a lead byte: never a pattern letter, quote or separator, also when the lead byte is
  // the text's last byte and so stands alone.
  bool LeadByte;
};

// The character that starts at pos (pos < text.size()). Every scan over a pattern steps with
// this one function, so all of them agree on where double-byte characters begin and end.
inline PatternCharacter CharacterAt(std::string_view text, std::size_t pos,
                                    const SystemLocale& locale) {
  const bool lead = locale.IsLeadByte(static_cast<unsigned char>(text[pos]));
  return PatternCharacter{lead && pos + 1 < text.size() ? 2u : 1u, lead};
}

// The bytes of one UTF-8 sequence starting at pos (pos < text.size()). A malformed sequence
// counts as far as it is well-formed, and a stray byte counts alone, so every byte belongs to
// exactly one character.
inline std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t declared = lead < 0xC2   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 1;
  std::size_t length = 1;
  while (length < declared && pos + length < text.size() &&
         (static_cast<unsigned char>(text[pos + length]) & 0xC0u) == 0x80u) {
    ++length;
  }
  return length;
}

// A character of a name as the rules that count characters see it: a whole UTF-8 sequence when
// the system's text is UTF-8, otherwise a character of the double-byte set.
inline std::size_t NameCharacterLength(std::string_view text, std::size_t pos,
                                       const SystemLocale& locale) {
  return locale.Utf8Text ? Utf8SequenceLength(text, pos) : CharacterAt(text, pos, locale).Length;
}

}  // namespace velmora::naming_detail
