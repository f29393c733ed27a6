#include "platform/icu/icu_era_text_service.h"

namespace velmora {

// Placeholder until the ICU calendar is queried: every request fails and writes nothing.
IcuEraTextService::IcuEraTextService() = default;
std::optional<std::string> IcuEraTextService::EraText(std::uint16_t, std::uint16_t, std::uint16_t,
                                                      std::string_view) {
  return std::nullopt;
}

}  // namespace velmora
