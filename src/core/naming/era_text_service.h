#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Writes a date in the user's alternative (era) calendar by one of the pictures "gg" (era name),
// "yy" (year within the era, two digits) or "yyyy" (year within the era in full). Only the date
// is passed; the time of day plays no part. No answer means the request failed.
class EraTextService {
 public:
  virtual ~EraTextService() = default;
  virtual std::optional<std::string> EraText(std::uint16_t year, std::uint16_t month,
                                             std::uint16_t day, std::string_view picture) = 0;
};

// Fails every request: a platform without an era calendar.
class NoEraTextService final : public EraTextService {
 public:
  std::optional<std::string> EraText(std::uint16_t, std::uint16_t, std::uint16_t,
                                     std::string_view) override {
    return std::nullopt;
  }
};

}  // namespace velmora
