#include "platform/icu/icu_locale_source.h"

namespace velmora {

// Placeholder until the ICU queries exist: every query fails, so every field falls back.
IcuLocaleSource::IcuLocaleSource() = default;
std::optional<std::string> IcuLocaleSource::LocaleInfo(std::uint32_t, std::size_t) {
  return std::nullopt;
}
std::uint32_t IcuLocaleSource::ThreadLocale() {
  return 0;
}
bool IcuLocaleSource::DoubleByteEnabled() {
  return false;
}
std::optional<std::array<LeadByteRange, 6>> IcuLocaleSource::LeadByteRanges() {
  return std::nullopt;
}
bool IcuLocaleSource::Utf8Text() {
  return false;
}
void IcuLocaleSource::UseUserDefaultLocale() {}

}  // namespace velmora
