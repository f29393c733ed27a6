#pragma once

#include <unicode/unistr.h>

#include <optional>

namespace velmora {

// Readings of CLDR date and time patterns (the letters ICU's date formats are spelled in) for
// the values the regional loader asks.

// A date pattern in the picture letters of the name patterns: "EEEE, MMMM d, y" gives
// "dddd, MMMM d, yyyy", any era "G" gives "gg". Quoted literal text stays quoted; a literal
// apostrophe or double quote is quoted by the other kind. Fields the picture letters cannot
// write (week numbers, day of year, quarters, numeric days of the week) are left out.
icu::UnicodeString DatePictureFromCldr(const icu::UnicodeString& pattern);

// The literal text between the first two numeric fields that follow each other (year, month and
// day numbers; hours, minutes, seconds): "/" of "M/d/yy", "." of "dd.MM.yy", ":" of "h:mm a".
// No value when no two numeric fields follow each other.
std::optional<icu::UnicodeString> NumericFieldSeparator(const icu::UnicodeString& pattern);

// The clock a time pattern shows.
struct ClockSettings {
  bool TwelveHour = false;   // "h" or "K"
  bool LeadingZero = false;  // the hour field of two letters
  bool MarkerFirst = false;  // the AM/PM or day-period field stands before the hour
};

// No value for a pattern without an hour field.
std::optional<ClockSettings> ClockSettingsOf(const icu::UnicodeString& timePattern);

}  // namespace velmora
