#include "core/regional/regional_values.h"

namespace velmora {

// Until the loader reads the locale source, every field keeps its fallback.
void RegionalValues::Load() {
  formats_ = RegionalFormats{};
  locale_ = SystemLocale{};
}

void RegionalValues::Reload() {
  source_.UseUserDefaultLocale();
  Load();
}

}  // namespace velmora
