/*
 * Reads the user's regional values out of ICU once per load and keeps them as bytes of the
 * LC_CTYPE character set. UseUserDefaultLocale has the thread take its locale names again and
 * learns the character set's facts from the ctype name. When the time name maps to an ICU locale
 * with data, ValuesOf gathers the month, day and AM/PM names and the values drawn from the
 * patterns, and each is encoded. The query methods only read what that call stored, so the values,
 * the locale id and the character-set facts change together, and only when it runs again.
 */
#include "platform/icu/icu_locale_source.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <optional>

#include "platform/icu/cldr_pattern.h"
#include "platform/icu/ctype_character_set.h"
#include "platform/icu/thread_locale.h"
#include "platform/icu/user_time_locale.h"

namespace velmora {

namespace {

namespace lv = locale_value;

std::optional<icu::UnicodeString> PatternOf(icu::DateFormat* format) {
  // Only a SimpleDateFormat can give its pattern; any other DateFormat, or a null one from the
  // factory, gives no value.
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format);
  if (simple == nullptr) {
    return std::nullopt;
  }
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return pattern;
}

std::optional<icu::UnicodeString> DatePattern(icu::DateFormat::EStyle style,
                                              const icu::Locale& locale) {
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, locale));
  return PatternOf(format.get());
}

std::optional<icu::UnicodeString> TimePattern(icu::DateFormat::EStyle style,
                                              const icu::Locale& locale) {
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(style, locale));
  return PatternOf(format.get());
}

icu::UnicodeString Digit(bool one) {
  return one ? icu::UnicodeString(u"1") : icu::UnicodeString(u"0");
}

// Every value the locale gives, each in ICU's text; the caller writes them in the character set.
std::map<std::uint32_t, icu::UnicodeString> ValuesOf(const UserTimeLocale& time) {
  std::map<std::uint32_t, icu::UnicodeString> values;
  const icu::Locale& locale = time.Data;

  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  if (U_SUCCESS(status)) {
    using Symbols = icu::DateFormatSymbols;
    // The stand-alone forms are the names by themselves, as a user's settings list them; the
    // format forms are inflected for a place inside a date in some languages.
    int32_t count = 0;
    const icu::UnicodeString* months =
        symbols.getMonths(count, Symbols::STANDALONE, Symbols::ABBREVIATED);
    // Only the first twelve names fill the twelve month values; a shorter array fills fewer.
    for (int32_t i = 0; i < 12 && i < count; ++i) {
      values[lv::kSAbbrevMonthName1 + static_cast<std::uint32_t>(i)] = months[i];
    }
    months = symbols.getMonths(count, Symbols::STANDALONE, Symbols::WIDE);
    for (int32_t i = 0; i < 12 && i < count; ++i) {
      values[lv::kSMonthName1 + static_cast<std::uint32_t>(i)] = months[i];
    }
    // ICU numbers the days from Sunday (1) to Saturday (7); the values run from Monday.
    const icu::UnicodeString* shortDays =
        symbols.getWeekdays(count, Symbols::STANDALONE, Symbols::ABBREVIATED);
    int32_t longCount = 0;
    const icu::UnicodeString* longDays =
        symbols.getWeekdays(longCount, Symbols::STANDALONE, Symbols::WIDE);
    for (std::uint32_t day = 0; day < 7; ++day) {  // 0 Monday ... 6 Sunday
      // ICU's weekday arrays are indexed 1 to 7, so the check against count guards each read:
      // Monday (day 0) gives (1 % 7) + 1 = 2, and Sunday (day 6) gives (7 % 7) + 1 = 1.
      int32_t icuDay = static_cast<int32_t>((day + 1) % 7 + 1);
      if (icuDay < count) {
        values[lv::kSAbbrevDayName1 + day] = shortDays[icuDay];
      }
      if (icuDay < longCount) {
        values[lv::kSDayName1 + day] = longDays[icuDay];
      }
    }
    const icu::UnicodeString* amPm = symbols.getAmPmStrings(count);
    if (count >= 2) {
      // Index 0 is the morning marker and index 1 the afternoon one.
      values[lv::kS1159] = amPm[0];
      values[lv::kS2359] = amPm[1];
    }
  }

  if (auto shortDate = DatePattern(icu::DateFormat::kShort, locale)) {
    values[lv::kSShortDate] = DatePictureFromCldr(*shortDate);
    // The separator comes from the CLDR pattern, not the picture: "M/d/yy" gives "/".
    if (auto separator = NumericFieldSeparator(*shortDate)) {
      values[lv::kSDate] = *separator;
    }
  }
  // The full pattern, with the day of the week, is the one a user's settings call the long date.
  if (auto longDate = DatePattern(icu::DateFormat::kFull, locale)) {
    values[lv::kSLongDate] = DatePictureFromCldr(*longDate);
  }
  if (auto shortTime = TimePattern(icu::DateFormat::kShort, locale)) {
    if (auto separator = NumericFieldSeparator(*shortTime)) {
      values[lv::kSTime] = *separator;
    }
    if (auto clock = ClockSettingsOf(*shortTime)) {
      // This value is 1 for a 24-hour clock, so the flag is inverted: "h:mm a" gives TwelveHour
      // true and "0". An "hh" hour gives LeadingZero "1".
      values[lv::kITime] = Digit(!clock->TwelveHour);
      values[lv::kITLZero] = Digit(clock->LeadingZero);
      values[lv::kITimeMarkPosn] = Digit(clock->MarkerFirst);
    }
  }
  // CalendarType is 1, 3 or 4 here, so one digit is enough: 3 gives "3".
  values[lv::kICalendarType] = icu::UnicodeString(static_cast<char16_t>(u'0' + time.CalendarType));
  return values;
}

}  // namespace

// The values are loaded at once, so a new source answers queries without a separate load call.
IcuLocaleSource::IcuLocaleSource() {
  UseUserDefaultLocale();
}

std::optional<std::string> IcuLocaleSource::LocaleInfo(std::uint32_t type, std::size_t bufferSize) {
  auto it = values_.find(type);
  // A value needs a bufferSize greater than its byte length: a value of 5 bytes fails with 5 and
  // passes with 6, and a bufferSize of 0 fails for every type.
  if (it == values_.end() || it->second.size() >= bufferSize) {
    return std::nullopt;
  }
  return it->second;
}

std::uint32_t IcuLocaleSource::ThreadLocale() {
  return localeId_;
}

bool IcuLocaleSource::DoubleByteEnabled() {
  return doubleByte_;
}

std::optional<std::array<LeadByteRange, 6>> IcuLocaleSource::LeadByteRanges() {
  return leadBytes_;
}

bool IcuLocaleSource::Utf8Text() {
  return utf8_;
}

void IcuLocaleSource::UseUserDefaultLocale() {
  // Taking the locale again moves the thread's generation on, so IcuEraTextService rebuilds its
  // formats for these same names on its next call.
  TakeUserDefaultThreadLocale();
  const ThreadLocaleNames& names = CurrentThreadLocale();
  CtypeCharacterSet characterSet = CtypeCharacterSet::ForLocaleName(names.Ctype);
  doubleByte_ = characterSet.DoubleByte();
  leadBytes_ = characterSet.LeadByteRanges();
  utf8_ = characterSet.Utf8();

  // The old values are dropped before the time locale is checked, so a C, POSIX or unknown locale
  // leaves every query failing rather than answering from the last load. The character-set facts
  // above are set in every case.
  values_.clear();
  localeId_ = 0;
  std::optional<UserTimeLocale> time = UserTimeLocaleFromName(names.Time);
  if (!time) {
    return;
  }
  localeId_ = time->LocaleId;
  for (const auto& [type, text] : ValuesOf(*time)) {
    // A value the character set cannot write is one the locale does not give here.
    if (std::optional<std::string> bytes = characterSet.Encode(text)) {
      values_[type] = *std::move(bytes);
    }
  }
}

}  // namespace velmora
