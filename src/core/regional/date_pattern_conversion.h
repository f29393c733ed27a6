#pragma once

#include <string>
#include <string_view>

#include "core/naming/system_locale.h"

namespace velmora {

// Calendar types as the locale's calendar-type value numbers them.
namespace calendar_type {
inline constexpr int kGregorian = 1;
inline constexpr int kJapan = 3;   // the Japanese emperor-era calendar
inline constexpr int kTaiwan = 4;  // the Republic of China calendar
inline constexpr int kKorea = 5;   // the Korean Tangun-era calendar
}  // namespace calendar_type

// Turns the locale's date picture into a name pattern. Era calendars get their years from the
// era text service ("y" becomes "e", "gg" becomes "ggg"); a Chinese, Japanese or Korean locale
// on any other calendar loses its era letters, which would otherwise name the Gregorian era.
// Double-byte characters (by locale.LeadByteSet) are copied whole, so their second byte is never
// taken for a letter.
std::string ConvertDatePattern(std::string_view picture, int calendarType,
                               const SystemLocale& locale);

}  // namespace velmora
