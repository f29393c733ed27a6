#pragma once

#include <memory>
#include <string>

#include "core/naming/era_text_service.h"

namespace velmora {

// Era names and years within an era from ICU's calendar of the user's time locale (the one
// IcuLocaleSource reads): "gg" the era's name, "yy" the year within the era in two digits,
// "yyyy" in full. A locale whose calendar has no eras answers as the Gregorian calendar does
// ("AD", "24", "2024"). The C and POSIX locales, other pictures and a text the LC_CTYPE
// character set cannot write fail. The environment is looked at on every request, so a change
// of locale is seen by the next one.
class IcuEraTextService final : public EraTextService {
 public:
  IcuEraTextService();
  ~IcuEraTextService() override;
  IcuEraTextService(const IcuEraTextService&) = delete;
  IcuEraTextService& operator=(const IcuEraTextService&) = delete;

  std::optional<std::string> EraText(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     std::string_view picture) override;

 private:
  struct Formats;
  Formats* Current();

  std::string timeName_;
  std::string ctypeName_;
  std::unique_ptr<Formats> formats_;  // none when the locale gives no eras
  bool read_ = false;
};

}  // namespace velmora
