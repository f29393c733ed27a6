#pragma once

#include "core/naming/era_text_service.h"
#include "core/naming/regional_formats.h"
#include "core/naming/system_locale.h"

namespace velmora {

// What a name pattern reads besides the pattern and the value. The regional loader writes the
// two records between batches; a formatting call sees them fixed.
struct NamingContext {
  const RegionalFormats& Formats;
  const SystemLocale& Locale;
  EraTextService& Eras;
};

}  // namespace velmora
