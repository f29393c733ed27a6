#include "core/regional/regional_values.h"

#include "core/regional/regional_loader.h"

namespace velmora {

void RegionalValues::Load() {
  LoadRegionalFormats(source_, locale_, formats_);
}

void RegionalValues::Reload() {
  // The thread's locale may have been set apart from the user's; a change of settings means the
  // user's own values, so the thread takes them again first.
  source_.UseUserDefaultLocale();
  Load();
}

}  // namespace velmora
