#pragma once

#include "core/naming/era_text_service.h"
#include "core/naming/naming_context.h"
#include "core/naming/regional_formats.h"
#include "core/naming/system_locale.h"
#include "core/regional/locale_source.h"

namespace velmora {

// The program's regional values: the two records the name patterns read, loaded from a locale
// source. Loading never raises; every value the source cannot give takes its fallback.
class RegionalValues {
 public:
  RegionalValues(LocaleSource& source, EraTextService& eras) : source_(source), eras_(eras) {}
  RegionalValues(const RegionalValues&) = delete;
  RegionalValues& operator=(const RegionalValues&) = delete;

  // Reads every value with the thread's locale as it stands.
  void Load();
  // On a settings change: the thread takes the user's default locale again, then Load().
  void Reload();

  const RegionalFormats& Formats() const { return formats_; }
  const SystemLocale& Locale() const { return locale_; }
  NamingContext Context() const { return NamingContext{formats_, locale_, eras_}; }

 private:
  LocaleSource& source_;
  EraTextService& eras_;
  RegionalFormats formats_;
  SystemLocale locale_;
};

}  // namespace velmora
