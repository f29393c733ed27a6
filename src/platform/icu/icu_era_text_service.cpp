#include "platform/icu/icu_era_text_service.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/icu/ctype_character_set.h"
#include "platform/icu/thread_locale.h"
#include "platform/icu/user_time_locale.h"

namespace velmora {

namespace {

// ICU's earliest instant: a Gregorian change there makes the calendar Gregorian for every date,
// as the values it is given are (ICU switches to the Julian calendar before 1582 otherwise).
constexpr UDate kProlepticChange = -184303902528000000.0;

// A calendar of the locale's kind in UTC, proleptic Gregorian where it is a Gregorian one. Only
// dates are formatted, so the zone only has to be the one the instant was made in.
std::unique_ptr<icu::Calendar> UtcCalendar(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
  if (U_FAILURE(status) || !calendar) {
    return nullptr;
  }
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
    gregorian->setGregorianChange(kProlepticChange, status);
  }
  return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

std::unique_ptr<icu::SimpleDateFormat> FormatFor(const char16_t* pattern,
                                                 const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto format =
      std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), locale, status);
  std::unique_ptr<icu::Calendar> calendar = UtcCalendar(locale);
  if (U_FAILURE(status) || !calendar) {
    return nullptr;
  }
  format->adoptCalendar(calendar.release());
  return format;
}

}  // namespace

struct IcuEraTextService::Formats {
  CtypeCharacterSet CharacterSet;
  std::unique_ptr<icu::Calendar> Gregorian;  // turns the date into an instant
  std::unique_ptr<icu::SimpleDateFormat> EraName;
  std::unique_ptr<icu::SimpleDateFormat> TwoDigitYear;
  std::unique_ptr<icu::SimpleDateFormat> FullYear;
};

IcuEraTextService::IcuEraTextService() = default;
IcuEraTextService::~IcuEraTextService() = default;

IcuEraTextService::Formats* IcuEraTextService::Current() {
  const ThreadLocaleNames& names = CurrentThreadLocale();
  if (generation_ == names.Generation) {
    return formats_.get();
  }
  generation_ = names.Generation;
  formats_.reset();

  std::optional<UserTimeLocale> time = UserTimeLocaleFromName(names.Time);
  if (!time) {
    return nullptr;
  }
  auto formats = std::make_unique<Formats>(Formats{
      CtypeCharacterSet::ForLocaleName(names.Ctype), UtcCalendar(icu::Locale::getRoot()),
      FormatFor(u"G", time->Data), FormatFor(u"yy", time->Data), FormatFor(u"y", time->Data)});
  if (formats->Gregorian && formats->EraName && formats->TwoDigitYear && formats->FullYear) {
    formats_ = std::move(formats);
  }
  return formats_.get();
}

std::optional<std::string> IcuEraTextService::EraText(std::uint16_t year, std::uint16_t month,
                                                      std::uint16_t day, std::string_view picture) {
  Formats* formats = Current();
  if (formats == nullptr) {
    return std::nullopt;
  }
  icu::SimpleDateFormat* format = nullptr;
  if (picture == "gg") {
    format = formats->EraName.get();
  } else if (picture == "yy") {
    format = formats->TwoDigitYear.get();
  } else if (picture == "yyyy") {
    format = formats->FullYear.get();
  } else {
    return std::nullopt;
  }

  UErrorCode status = U_ZERO_ERROR;
  formats->Gregorian->clear();
  // Noon keeps the instant inside the day whatever the calendar does at midnight.
  formats->Gregorian->set(year, month - 1, day, 12, 0, 0);
  UDate instant = formats->Gregorian->getTime(status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  icu::UnicodeString text;
  format->format(instant, text);
  return formats->CharacterSet.Encode(text);
}

}  // namespace velmora
