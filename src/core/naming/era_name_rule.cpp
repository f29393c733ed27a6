/*
 * Cuts an era name down by the locale's language: Japanese keeps the first character, Traditional
 * Chinese keeps the last two characters of a name of exactly four, and any other name is returned
 * whole.
 */
#include "core/naming/era_name_rule.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/naming/pattern_character.h"

namespace velmora::naming_detail {
namespace {

constexpr std::uint16_t kLanguageChinese = 0x04;
constexpr std::uint16_t kLanguageJapanese = 0x11;
constexpr std::uint8_t kSubLanguageChineseTraditional = 0x01;

}  // namespace

std::string_view ShortenEraName(std::string_view name, const SystemLocale& locale) {
  if (name.empty()) return name;
  if (locale.PrimaryLanguage == kLanguageJapanese) {
    // The empty check above guarantees position 0 starts a character.
    return name.substr(0, NameCharacterLength(name, 0, locale));
  }
  if (locale.PrimaryLanguage == kLanguageChinese &&
      locale.SubLanguage == kSubLanguageChineseTraditional) {
    // Where each of the first five characters starts; a fifth means the name is too long.
    std::array<std::size_t, 5> starts{};
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < name.size() && count < starts.size();
         pos += NameCharacterLength(name, pos, locale)) {
      starts[count++] = pos;
    }
    // The loop stops at five, so four means exactly four characters: four two-byte characters
    // start at 0, 2, 4 and 6, and this keeps bytes 4 onward.
    if (count == 4) return name.substr(starts[2]);
  }
  return name;
}

}  // namespace velmora::naming_detail
