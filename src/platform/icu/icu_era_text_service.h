#pragma once

#include "core/naming/era_text_service.h"

namespace velmora {

// Era names and years within an era from ICU's calendar of the user's time locale.
class IcuEraTextService final : public EraTextService {
 public:
  IcuEraTextService();
  std::optional<std::string> EraText(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     std::string_view picture) override;
};

}  // namespace velmora
