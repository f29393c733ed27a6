/*
 * Turns a POSIX time locale name into the ICU locale the values are read from. It parses the name,
 * rejects locales ICU lacks data for, fixes the calendar to japanese, roc or gregorian with Latin
 * digits, and looks up the Windows LCID of the base name.
 */
#include "platform/icu/user_time_locale.h"

#include <unicode/calendar.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>

#include <memory>
#include <string>

#include "platform/icu/posix_locale_name.h"

namespace velmora {

namespace {

// ICU answers every name with data, falling back to its root locale for a language it does not
// know; such a locale gives no regional settings of its own.
bool HasLocaleData(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, locale.getBaseName(), &status);
  ures_close(bundle);
  // U_USING_DEFAULT_WARNING counts as success, so a fallback to ICU's root locale has to be
  // rejected separately.
  return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
}

std::string CalendarOf(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
  if (U_FAILURE(status) || !calendar) {
    return "gregorian";
  }
  return calendar->getType();
}

}  // namespace

std::optional<UserTimeLocale> UserTimeLocaleFromName(std::string_view posixName) {
  std::optional<PosixLocaleName> parts = ParsePosixLocaleName(posixName);
  if (!parts) {
    return std::nullopt;
  }
  UserTimeLocale result;
  result.Data = icu::Locale::createFromName(IcuLocaleId(*parts).c_str());
  if (result.Data.isBogus() || !HasLocaleData(result.Data)) {
    return std::nullopt;
  }

  std::string calendar = CalendarOf(result.Data);
  if (calendar == "japanese") {
    result.CalendarType = 3;
  } else if (calendar == "roc") {
    result.CalendarType = 4;
  } else {
    calendar = "gregorian";
    result.CalendarType = 1;
  }
  UErrorCode status = U_ZERO_ERROR;
  // Both calls share status; in ICU a call made with a failed status does nothing, so one check
  // covers both.
  result.Data.setKeywordValue("calendar", calendar.c_str(), status);
  result.Data.setKeywordValue("numbers", "latn", status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }

  result.LocaleId = uloc_getLCID(result.Data.getBaseName());
  return result;
}

}  // namespace velmora
