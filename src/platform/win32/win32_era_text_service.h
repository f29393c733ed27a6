#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/naming/era_text_service.h"

namespace velmora::win32 {

// Era names and years within an era from GetDateFormatA with the thread's locale and its
// alternative calendar (the Japanese emperor-era calendar on a Japanese system set up for it).
class Win32EraTextService final : public EraTextService {
 public:
  std::optional<std::string> EraText(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     std::string_view picture) override;
};

}  // namespace velmora::win32
