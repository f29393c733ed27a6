#pragma once

#include <unicode/locid.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The user's time locale as ICU reads it, with the choices every reader of it must share.
struct UserTimeLocale {
  // The locale for names, patterns and eras. Its calendar is the one the user asked for when
  // that is the Japanese or the Republic of China calendar, and the Gregorian calendar
  // otherwise: the names and numbers of a date come from the Gregorian split of the value, so
  // only calendars that keep its months and days, and whose years the era service gives, can
  // stand. Its digits are ASCII ones.
  icu::Locale Data;
  std::uint32_t LocaleId = 0;  // the Windows locale id ICU gives; 0 when it knows none
  int CalendarType = 1;        // 3 Japanese emperor era, 4 Republic of China, 1 otherwise
};

// The locale a C library locale name stands for. No value for "C", "POSIX", the empty name,
// a name that is not spelled like a locale, and a language ICU has no data for.
std::optional<UserTimeLocale> UserTimeLocaleFromName(std::string_view posixName);

}  // namespace velmora
