#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/naming/era_text_service.h"

namespace velmora {

// Era names and years within an era from ICU's calendar of the user's time locale (the one
// IcuLocaleSource reads): "gg" the era's name, "yy" the year within the era in two digits,
// "yyyy" in full. A locale whose calendar has no eras answers as the Gregorian calendar does
// ("AD", "24", "2024"). The C and POSIX locales, other pictures and a text the LC_CTYPE
// character set cannot write fail. The locale is the thread's (thread_locale.h), which the
// locale source takes again on a reload, so the eras always follow the loaded values.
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

  std::uint64_t generation_ = 0;      // of the thread locale formats_ was made for; 0: none yet
  std::unique_ptr<Formats> formats_;  // none when the locale gives no eras
};

}  // namespace velmora
