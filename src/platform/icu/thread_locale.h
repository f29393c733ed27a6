#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The locale names a thread reads its regional values and its eras under, as a thread has one
// locale on Windows that the national-language calls all read: the user's default, as the
// environment names it, from the thread's first request on, and taken again only when asked.
// So the values and the eras of one load never come from two different locales, whatever the
// environment does in between.
struct ThreadLocaleNames {
  std::string Time;              // the name LC_TIME takes from the environment
  std::string Ctype;             // the name LC_CTYPE takes from the environment
  std::uint64_t Generation = 0;  // another number each time the names are taken
};

const ThreadLocaleNames& CurrentThreadLocale();

// The thread takes the user's default locale again, from the environment as it now stands.
void TakeUserDefaultThreadLocale();

}  // namespace velmora
