/*
 * Splits C library locale names, turns them into ICU locale ids and picks them out of the
 * environment. ParsePosixLocaleName cuts the modifier and then the codeset off the end before it
 * checks the language and territory. IcuLocaleId rebuilds an id from those parts and drops the
 * codeset. LocaleNameFromEnvironment follows the LC_ALL, category, LANG order.
 */
#include "platform/icu/posix_locale_name.h"

#include <cstdlib>

namespace velmora {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllOf(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) {
      return false;
    }
  }
  return true;
}

// Only ASCII letters change, so the result does not depend on the C library's current locale.
std::string Cased(std::string_view text, bool upper) {
  std::string out(text);
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace

std::optional<PosixLocaleName> ParsePosixLocaleName(std::string_view name) {
  PosixLocaleName parts;
  // The "@" is cut first so that a dot inside the modifier is never taken for a codeset:
  // "sr_RS.UTF-8@latin" gives modifier "latin", codeset "UTF-8" and "sr_RS".
  if (std::size_t at = name.find('@'); at != std::string_view::npos) {
    parts.Modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    parts.Codeset = name.substr(dot + 1);
    name = name.substr(0, dot);
  }
  std::string_view language = name;
  std::string_view territory;
  if (std::size_t underscore = name.find('_'); underscore != std::string_view::npos) {
    language = name.substr(0, underscore);
    territory = name.substr(underscore + 1);
    bool letters = territory.size() == 2 && AllOf(territory, IsAsciiLetter);
    // Three digits allow numeric regions such as "es_419".
    bool digits = territory.size() == 3 && AllOf(territory, IsAsciiDigit);
    if (!letters && !digits) {
      return std::nullopt;
    }
  }
  // "C" and "POSIX" fail here too: one letter, five letters.
  if (language.size() < 2 || language.size() > 3 || !AllOf(language, IsAsciiLetter)) {
    return std::nullopt;
  }
  parts.Language = Cased(language, false);
  parts.Territory = Cased(territory, true);
  return parts;
}

std::string IcuLocaleId(const PosixLocaleName& name) {
  std::string script;
  std::string keywords;
  // Keywords are checked before the script names, so "calendar=japanese" passes through whole,
  // while "sr_RS@latin" gives "sr_Latn_RS".
  if (name.Modifier.find('=') != std::string::npos) {
    keywords = name.Modifier;
  } else if (name.Modifier == "latin") {
    script = "Latn";
  } else if (name.Modifier == "cyrillic") {
    script = "Cyrl";
  } else if (name.Modifier == "devanagari") {
    script = "Deva";
  }
  std::string id = name.Language;
  if (!script.empty()) {
    id += "_" + script;
  }
  if (!name.Territory.empty()) {
    id += "_" + name.Territory;
  }
  if (!keywords.empty()) {
    id += "@" + keywords;
  }
  return id;
}

std::string LocaleNameFromEnvironment(const char* categoryVariable) {
  for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return {};
}

}  // namespace velmora
