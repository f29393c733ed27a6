#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/regional/locale_source.h"

namespace velmora {

// The user's regional settings from ICU's locale data, for the time locale the C library's
// environment names (LC_ALL, else LC_TIME, else LANG), in the bytes of the LC_CTYPE locale's
// character set. The C and POSIX locales, and a language ICU has no data for, give no values:
// every query fails. Making the source and UseUserDefaultLocale() have the thread take the
// user's default locale from the environment as it stands (see thread_locale.h); the values are
// read then, and stay until the next time.
class IcuLocaleSource final : public LocaleSource {
 public:
  IcuLocaleSource();
  std::optional<std::string> LocaleInfo(std::uint32_t type, std::size_t bufferSize) override;
  std::uint32_t ThreadLocale() override;
  bool DoubleByteEnabled() override;
  std::optional<std::array<LeadByteRange, 6>> LeadByteRanges() override;
  bool Utf8Text() override;
  void UseUserDefaultLocale() override;

 private:
  std::map<std::uint32_t, std::string> values_;  // a type not held fails
  std::uint32_t localeId_ = 0;
  bool doubleByte_ = false;
  std::optional<std::array<LeadByteRange, 6>> leadBytes_;
  bool utf8_ = false;
};

}  // namespace velmora
