/*
 * Fills the system locale and the regional formats from a LocaleSource: language and lead-byte set
 * first, then names, separators, date patterns converted for the locale's calendar, AM/PM texts
 * and time patterns composed from three numbers. Each record is built in a local copy and assigned
 * whole at its end, so a caller's record never holds a mix of old and new values. Every format
 * value goes through LocaleValueReader, which gives each kind its own fallback.
 */
#include "core/regional/regional_loader.h"

#include <cstddef>

#include "core/regional/date_pattern_conversion.h"
#include "core/regional/locale_value_reader.h"
#include "core/regional/time_pattern_composition.h"

namespace velmora {

namespace {

// Kept when the thread's language id is zero.
constexpr std::uint16_t kDefaultPrimaryLanguage = 0x09;
constexpr std::uint8_t kDefaultSubLanguage = 0x01;
constexpr std::size_t kLeadByteRangeCount = 6;

// The locale numbers its days from Monday (0) to Sunday (6); the records keep them from Sunday.
constexpr std::uint32_t LocaleDayIndex(std::size_t sundayFirst) {
  // Sunday, 0 here, is the locale's 6; Monday, 1 here, is its 0.
  return static_cast<std::uint32_t>((sundayFirst + 6) % 7);
}
static_assert(LocaleDayIndex(0) == 6 && LocaleDayIndex(1) == 0 && LocaleDayIndex(6) == 5);

std::string ReadDatePattern(LocaleValueReader& reader, std::uint32_t type,
                            std::string_view fallback, const SystemLocale& locale) {
  std::string picture = reader.Text(type, fallback);
  // The calendar is read again for each pattern; the fallback "1" is the Gregorian calendar, which
  // leaves the picture unchanged unless the language is Chinese, Japanese or Korean.
  int calendar = reader.Number(locale_value::kICalendarType, "1");
  return ConvertDatePattern(picture, calendar, locale);
}

}  // namespace

void LoadSystemLocale(LocaleSource& source, SystemLocale& locale) {
  SystemLocale loaded;
  loaded.PrimaryLanguage = kDefaultPrimaryLanguage;
  loaded.SubLanguage = kDefaultSubLanguage;
  std::uint32_t language = source.ThreadLocale() & 0xFFFFu;
  if (language != 0) {
    // For a language id of 0x0409 this gives primary 0x09 and sub 1.
    loaded.PrimaryLanguage = static_cast<std::uint16_t>(language & 0x3FFu);  // [0, 1023]
    loaded.SubLanguage = static_cast<std::uint8_t>(language >> 10);          // [0, 63]
  }
  loaded.FarEastLocale = source.DoubleByteEnabled();
  if (loaded.FarEastLocale) {
    // Ranges that cannot be obtained leave the set empty: every byte is then a character.
    if (auto ranges = source.LeadByteRanges()) {
      for (std::size_t i = 0; i < kLeadByteRangeCount; ++i) {
        const LeadByteRange& range = (*ranges)[i];
        // A source with six ranges has no zero pair, hence the bound on i.
        if (range.First == 0 && range.Last == 0) {
          break;
        }
        // The counter is unsigned rather than a byte, so a range ending at 255 stops instead of
        // wrapping to 0 and looping forever.
        for (unsigned byte = range.First; byte <= range.Last; ++byte) {  // empty if Last < First
          loaded.LeadByteSet.set(byte);
        }
      }
    }
  }
  loaded.Utf8Text = source.Utf8Text();
  locale = loaded;
}

void LoadRegionalFormats(LocaleSource& source, SystemLocale& locale, RegionalFormats& formats) {
  // The date pattern conversion reads the language, so the system locale comes first.
  LoadSystemLocale(source, locale);

  // The default record supplies every fallback value below.
  const RegionalFormats fallbacks;
  RegionalFormats loaded;
  LocaleValueReader reader(source);

  for (std::uint32_t month = 0; month < 12; ++month) {
    loaded.ShortMonthNames[month] =
        reader.Name(locale_value::kSAbbrevMonthName1 + month, fallbacks.ShortMonthNames[month]);
    loaded.LongMonthNames[month] =
        reader.Name(locale_value::kSMonthName1 + month, fallbacks.LongMonthNames[month]);
  }
  for (std::size_t day = 0; day < 7; ++day) {
    std::uint32_t index = LocaleDayIndex(day);
    loaded.ShortDayNames[day] =
        reader.Name(locale_value::kSAbbrevDayName1 + index, fallbacks.ShortDayNames[day]);
    loaded.LongDayNames[day] =
        reader.Name(locale_value::kSDayName1 + index, fallbacks.LongDayNames[day]);
  }

  // A two-byte separator does not fit the byte buffer and gives the fallback.
  loaded.DateSep = reader.Byte(locale_value::kSDate, fallbacks.DateSep);
  loaded.ShortDatePattern =
      ReadDatePattern(reader, locale_value::kSShortDate, fallbacks.ShortDatePattern, locale);
  loaded.LongDatePattern =
      ReadDatePattern(reader, locale_value::kSLongDate, fallbacks.LongDatePattern, locale);
  loaded.TimeSep = reader.Byte(locale_value::kSTime, fallbacks.TimeSep);
  loaded.AmText = reader.Text(locale_value::kS1159, fallbacks.AmText);
  loaded.PmText = reader.Text(locale_value::kS2359, fallbacks.PmText);

  // A failed query reads as 0 for each of the three numbers.
  int leadingZero = reader.Number(locale_value::kITLZero, "0");
  int clock = reader.Number(locale_value::kITime, "0");
  int markPosition = reader.Number(locale_value::kITimeMarkPosn, "0");
  TimePatterns time = ComposeTimePatterns(leadingZero, clock, markPosition);
  loaded.ShortTimePattern = std::move(time.Short);
  loaded.LongTimePattern = std::move(time.Long);

  // Assigned only once every field is read, so formats changes in one step.
  formats = std::move(loaded);
}

}  // namespace velmora
