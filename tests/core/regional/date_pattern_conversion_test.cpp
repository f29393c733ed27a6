/*
 * Parameterized tests of ConvertDatePattern, which rewrites a date picture using a calendar number
 * and the locale's primary language and lead bytes. Each row gives the calendar, the language,
 * whether to load the cp932 lead byte ranges, the input picture and the expected output. The era
 * calendars 3, 4 and 5 turn year letters of either case into the same number of "e" letters and
 * lengthen era runs. Under calendars 1 and 2, some languages drop era letters and others keep
 * them. Under this conversion, quotes give no protection.
 */
#include "core/regional/date_pattern_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// Calendar and Language are the raw numbers passed to the converter. Only Language reaches the
// locale, as PrimaryLanguage.
struct ConversionCase {
  int Calendar;
  std::uint16_t Language;
  bool Cp932;  // lead bytes 0x81-0x9F and 0xE0-0xFC
  std::string Picture;
  std::string Want;
};

class DatePatternConversion : public ::testing::TestWithParam<ConversionCase> {};

// Each row starts from a default SystemLocale. Only the primary language and, when asked for, the
// lead bytes are changed, so any other effect comes from the defaults.
TEST_P(DatePatternConversion, Converts) {
  const ConversionCase& c = GetParam();
  SystemLocale locale;
  locale.PrimaryLanguage = c.Language;
  if (c.Cp932) {
    for (unsigned b = 0x81; b <= 0x9F; ++b) locale.LeadByteSet.set(b);
    for (unsigned b = 0xE0; b <= 0xFC; ++b) locale.LeadByteSet.set(b);
  }
  EXPECT_EQ(ConvertDatePattern(c.Picture, c.Calendar, locale), c.Want)
      << "calendar " << c.Calendar << ", language " << c.Language << ", picture " << c.Picture;
}

// Expected outputs under calendars 3, 4 and 5: "yy" becomes "ee", "yyyyy" becomes "eeeee", and an
// era run "gg" becomes "ggg", also with language 0x09. The row "y\x82" shows that a lead byte at
// the very end, with no second byte, is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    EraCalendars, DatePatternConversion,
    ::testing::Values(ConversionCase{3, 0x11, false, "ggyy/MM/dd", "gggee/MM/dd"},
                      ConversionCase{3, 0x11, false, "YYYY", "eeee"},
                      ConversionCase{3, 0x11, false, "yyy", "eee"},
                      ConversionCase{3, 0x11, false, "yyyyy", "eeeee"},
                      ConversionCase{3, 0x09, false, "GG", "ggg"},
                      ConversionCase{3, 0x11, false, "g", "g"},
                      ConversionCase{3, 0x11, false, "ggg", "gggg"},
                      ConversionCase{3, 0x11, false, "gGgG", "gggggg"},
                      ConversionCase{3, 0x11, false, "yYyY/m", "eeee/m"},
                      // Quoted text is rewritten too.
                      ConversionCase{3, 0x11, false, "'yy'", "'ee'"},
                      ConversionCase{4, 0x04, false, "gg yyyy/M/d", "ggg eeee/M/d"},
                      ConversionCase{5, 0x12, false, "yy. M. d.", "ee. M. d."},
                      // The second byte of a double-byte character is no letter.
                      ConversionCase{3, 0x11, true, "\x83\x79y",
                                     "\x83\x79"
                                     "e"},
                      ConversionCase{3, 0x11, true, "\x82\x67g", "\x82\x67g"},
                      ConversionCase{3, 0x11, true, "y\x82", "e\x82"},
                      ConversionCase{3, 0x11, false, "", ""}));

// Under calendars 1 and 2, era letters are removed for languages 0x11, 0x04 and 0x12, even inside
// quotes ("Gy'g'" gives "y''"). They are kept for 0x09 and 0x07, and under calendar 7 with 0x1E.
// With cp932 lead bytes, "\x82\x67" survives because its 0x67 is a second byte. Without them, the
// same 0x67 is read as a "g" and removed.
INSTANTIATE_TEST_SUITE_P(
    OtherCalendars, DatePatternConversion,
    ::testing::Values(ConversionCase{1, 0x11, false, "gg yyyy/M/d", " yyyy/M/d"},
                      ConversionCase{1, 0x09, false, "gg yyyy/M/d", "gg yyyy/M/d"},
                      ConversionCase{1, 0x04, false, "Gy'g'", "y''"},
                      ConversionCase{1, 0x12, false, "g", ""},
                      ConversionCase{2, 0x11, false, "ggyy", "yy"},
                      ConversionCase{1, 0x07, false, "ggyy", "ggyy"},
                      ConversionCase{7, 0x1E, false, "gg yyyy", "gg yyyy"},
                      ConversionCase{1, 0x11, true, "gg\x82\x67gg", "\x82\x67"},
                      ConversionCase{1, 0x11, true, "g\x82", "\x82"},
                      // Without lead bytes every byte is a character of its own.
                      ConversionCase{1, 0x11, false, "\x82\x67", "\x82"}));

}  // namespace
}  // namespace velmora
