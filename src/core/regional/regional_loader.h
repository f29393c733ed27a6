#pragma once

#include "core/naming/regional_formats.h"
#include "core/naming/system_locale.h"
#include "core/regional/locale_source.h"

namespace velmora {

// Rewrites every field of locale from the source: the language of the thread's locale, the
// double-byte flag and the lead-byte set, rebuilt from empty. Never raises; what the source
// cannot give keeps its default.
void LoadSystemLocale(LocaleSource& source, SystemLocale& locale);

// Runs LoadSystemLocale, then rewrites every field of formats from the source (names first, then
// separators, date patterns, AM/PM texts and the composed time patterns). Never raises; each
// field falls back by its kind where the source gives no usable value.
void LoadRegionalFormats(LocaleSource& source, SystemLocale& locale, RegionalFormats& formats);

}  // namespace velmora
