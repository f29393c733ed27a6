#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/regional/locale_source.h"

namespace velmora::win32 {

// The user's regional settings through the national-language calls: every value is read from
// the calling thread's locale, as the regional loader expects.
class Win32LocaleSource final : public LocaleSource {
 public:
  std::optional<std::string> LocaleInfo(std::uint32_t type, std::size_t bufferSize) override;
  std::uint32_t ThreadLocale() override;
  bool DoubleByteEnabled() override;
  std::optional<std::array<LeadByteRange, 6>> LeadByteRanges() override;
  bool Utf8Text() override;
  void UseUserDefaultLocale() override;
};

}  // namespace velmora::win32
