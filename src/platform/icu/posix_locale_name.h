#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// A locale name as the C library spells it: language[_territory][.codeset][@modifier].
struct PosixLocaleName {
  std::string Language;   // lower case, two or three letters
  std::string Territory;  // upper case; empty when not given
  std::string Codeset;    // as written; empty when not given
  std::string Modifier;   // without the "@"; empty when not given
};

// The parts of name; no value for "C", "POSIX" (with or without a codeset), the empty name and
// anything that is not spelled like a locale (a path to locale files, for instance). Only the
// spelling is looked at: whether the C library has the locale generated plays no part.
std::optional<PosixLocaleName> ParsePosixLocaleName(std::string_view name);

// The ICU locale id for name: "ja_JP.UTF-8@calendar=japanese" gives "ja_JP@calendar=japanese".
// A modifier that holds "=" carries ICU keywords; the script modifiers become scripts; others
// (such as "euro") name nothing ICU keeps.
std::string IcuLocaleId(const PosixLocaleName& name);

// The locale name the environment gives one category: LC_ALL, else the category's own variable
// (such as "LC_TIME"), else LANG; a variable set to the empty text counts as unset. Empty when
// none is set.
std::string LocaleNameFromEnvironment(const char* categoryVariable);

}  // namespace velmora
