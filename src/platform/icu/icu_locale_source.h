#pragma once

#include "core/regional/locale_source.h"

namespace velmora {

// The user's regional settings from ICU's locale data, for the time locale the C library's
// environment names (LC_ALL, else LC_TIME, else LANG).
class IcuLocaleSource final : public LocaleSource {
 public:
  IcuLocaleSource();
  std::optional<std::string> LocaleInfo(std::uint32_t type, std::size_t bufferSize) override;
  std::uint32_t ThreadLocale() override;
  bool DoubleByteEnabled() override;
  std::optional<std::array<LeadByteRange, 6>> LeadByteRanges() override;
  bool Utf8Text() override;
  void UseUserDefaultLocale() override;
};

}  // namespace velmora
