/*
 * Holds each thread's locale names, taken on the first read. Every take stores fresh names with a
 * generation counting up from 1, so 0 never names a taken locale.
 */
#include "platform/icu/thread_locale.h"

#include <optional>

#include "platform/icu/posix_locale_name.h"

namespace velmora {

namespace {

thread_local std::optional<ThreadLocaleNames> current;
thread_local std::uint64_t generations = 0;

}  // namespace

const ThreadLocaleNames& CurrentThreadLocale() {
  if (!current) {
    TakeUserDefaultThreadLocale();
  }
  return *current;
}

void TakeUserDefaultThreadLocale() {
  current = ThreadLocaleNames{LocaleNameFromEnvironment("LC_TIME"),
                              LocaleNameFromEnvironment("LC_CTYPE"), ++generations};
}

}  // namespace velmora
