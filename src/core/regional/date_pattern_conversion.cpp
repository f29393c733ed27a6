#include "core/regional/date_pattern_conversion.h"

#include <cstddef>

namespace velmora {

namespace {

constexpr std::uint16_t kChinese = 0x04;
constexpr std::uint16_t kJapanese = 0x11;
constexpr std::uint16_t kKorean = 0x12;

char Lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Whether picture holds `letters` (lower-case ASCII) at position, without regard to case.
bool MatchesAt(std::string_view picture, std::size_t position, std::string_view letters) {
  if (picture.size() - position < letters.size()) {
    return false;
  }
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (Lower(picture[position + i]) != letters[i]) {
      return false;
    }
  }
  return true;
}

// The length of the character at position: two for a lead byte with a byte after it.
std::size_t CharacterLength(std::string_view picture, std::size_t position,
                            const SystemLocale& locale) {
  bool lead = locale.IsLeadByte(static_cast<unsigned char>(picture[position]));
  return lead && position + 1 < picture.size() ? 2 : 1;
}

std::string RewriteEraYears(std::string_view picture, const SystemLocale& locale) {
  struct Replacement {
    std::string_view Letters;
    std::string_view By;
  };
  // Tried in this order at each position; the longer year run must win over the shorter.
  static constexpr Replacement kReplacements[] = {
      {"gg", "ggg"}, {"yyyy", "eeee"}, {"yy", "ee"}, {"y", "e"}};

  std::string out;
  out.reserve(picture.size() + picture.size() / 2);
  std::size_t position = 0;
  // [0, position) has been rewritten into out; [position, size) is still to do.
  while (position < picture.size()) {
    if (locale.IsLeadByte(static_cast<unsigned char>(picture[position]))) {
      std::size_t length = CharacterLength(picture, position, locale);
      out.append(picture.substr(position, length));
      position += length;
      continue;
    }
    bool replaced = false;
    for (const Replacement& replacement : kReplacements) {
      if (MatchesAt(picture, position, replacement.Letters)) {
        out.append(replacement.By);
        position += replacement.Letters.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out.push_back(picture[position++]);
    }
  }
  return out;
}

std::string RemoveEraLetters(std::string_view picture, const SystemLocale& locale) {
  std::string out;
  out.reserve(picture.size());
  std::size_t position = 0;
  while (position < picture.size()) {
    std::size_t length = CharacterLength(picture, position, locale);
    char byte = picture[position];
    if (length == 2 || (byte != 'g' && byte != 'G')) {
      out.append(picture.substr(position, length));
    }
    position += length;
  }
  return out;
}

}  // namespace

std::string ConvertDatePattern(std::string_view picture, int calendarType,
                               const SystemLocale& locale) {
  switch (calendarType) {
    case calendar_type::kJapan:
    case calendar_type::kTaiwan:
    case calendar_type::kKorea:
      return RewriteEraYears(picture, locale);
    default:
      break;
  }
  std::uint16_t language = locale.PrimaryLanguage;
  if (language == kChinese || language == kJapanese || language == kKorean) {
    return RemoveEraLetters(picture, locale);
  }
  return std::string(picture);
}

}  // namespace velmora
