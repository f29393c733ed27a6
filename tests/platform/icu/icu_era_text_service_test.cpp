/*
 * Tests IcuEraTextService::EraText. It writes the era name (gg) or the year within the era (yy or
 * yyyy) for a Gregorian day, under the thread's time locale and in the bytes of its ctype locale.
 * A LocaleEnvironment sets the variables, and TakeUserDefaultThreadLocale must run after it,
 * because the service follows the thread's locale rather than the environment. The table covers
 * era calendars, Gregorian locales, the ends of the year range and the requests that fail.
 */
#include "platform/icu/icu_era_text_service.h"

#include <gtest/gtest.h>

#include "locale_environment.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/icu/thread_locale.h"

namespace velmora {
namespace {

using testing::CLibraryHasLocale;
using testing::LocaleEnvironment;

struct EraCase {
  const char* Time;
  const char* Ctype;
  std::uint16_t Year;
  std::uint16_t Month;
  std::uint16_t Day;
  const char* Picture;
  const char* Want;  // nullptr: the request fails
};

class IcuEras : public ::testing::TestWithParam<EraCase> {};

TEST_P(IcuEras, Answer) {
  const EraCase& c = GetParam();
  // Only Ctype is checked, since the answer is written in that locale's character set.
  if (!CLibraryHasLocale(c.Ctype)) GTEST_SKIP() << "the C library has no locale " << c.Ctype;
  LocaleEnvironment environment({{"LC_TIME", c.Time}, {"LC_CTYPE", c.Ctype}});
  // Without this call the service keeps whatever locale the thread held before; the test after the
  // table shows this.
  TakeUserDefaultThreadLocale();
  IcuEraTextService eras;
  std::optional<std::string> text = eras.EraText(c.Year, c.Month, c.Day, c.Picture);
  if (c.Want == nullptr) {
    EXPECT_FALSE(text) << c.Time << " " << c.Picture << " gave " << *text;
  } else {
    EXPECT_EQ(text, std::optional<std::string>(c.Want)) << c.Time << " " << c.Picture;
  }
}

constexpr const char* kJapanese = "ja_JP.UTF-8@calendar=japanese";
constexpr const char* kUtf8 = "ja_JP.UTF-8";

// In the Japanese calendar, yy pads to two digits and yyyy does not, so year 6 of the era gives 06
// and 6. The rows on either side of each era change show that the day, not the year, picks the
// era. Under the ROC calendar 2024 is year 113, and yy keeps its last two digits, 13. Without an
// era calendar, yy pads year 5 to 05. C, POSIX and an unknown locale give no answer, and neither
// do g, ggyy, or Thai written in GBK.
INSTANTIATE_TEST_SUITE_P(
    Table, IcuEras,
    ::testing::Values(EraCase{kJapanese, kUtf8, 2024, 1, 5, "gg", "令和"},
                      EraCase{kJapanese, kUtf8, 2024, 1, 5, "yy", "06"},
                      EraCase{kJapanese, kUtf8, 2024, 1, 5, "yyyy", "6"},
                      EraCase{kJapanese, kUtf8, 2019, 4, 30, "gg", "平成"},
                      EraCase{kJapanese, kUtf8, 2019, 4, 30, "yy", "31"},
                      EraCase{kJapanese, kUtf8, 2019, 5, 1, "gg", "令和"},
                      EraCase{kJapanese, kUtf8, 2019, 5, 1, "yyyy", "1"},
                      EraCase{kJapanese, kUtf8, 1989, 1, 7, "gg", "昭和"},
                      EraCase{kJapanese, kUtf8, 1989, 1, 8, "gg", "平成"},
                      // The Japanese calendar in GBK bytes: 令和 is C1 EE BA CD.
                      EraCase{kJapanese, "zh_CN.GBK", 2024, 1, 5, "gg", "\xC1\xEE\xBA\xCD"},
                      EraCase{"zh_TW.UTF-8@calendar=roc", kUtf8, 2024, 1, 5, "gg", "民國"},
                      EraCase{"zh_TW.UTF-8@calendar=roc", kUtf8, 2024, 1, 5, "yyyy", "113"},
                      EraCase{"zh_TW.UTF-8@calendar=roc", kUtf8, 2024, 1, 5, "yy", "13"},
                      EraCase{"zh_TW.UTF-8@calendar=roc", kUtf8, 1900, 6, 1, "gg", "民國前"},
                      // No era calendar: as the Gregorian one answers.
                      EraCase{"en_US.UTF-8", kUtf8, 2024, 1, 5, "gg", "AD"},
                      EraCase{"en_US.UTF-8", kUtf8, 2024, 1, 5, "yy", "24"},
                      EraCase{"en_US.UTF-8", kUtf8, 2024, 1, 5, "yyyy", "2024"},
                      EraCase{"en_US.UTF-8", kUtf8, 5, 3, 1, "yy", "05"},
                      EraCase{"ja_JP.UTF-8", kUtf8, 2024, 1, 5, "gg", "西暦"},
                      EraCase{"de_DE.UTF-8", kUtf8, 2024, 1, 5, "gg", "n. Chr."},
                      // Dates before 1582 are Gregorian ones too: 1 March 1500 is no Julian date.
                      EraCase{"en_US.UTF-8", kUtf8, 1500, 2, 29, "yyyy", "1500"},
                      EraCase{"en_US.UTF-8", kUtf8, 1, 1, 1, "yyyy", "1"},
                      EraCase{"en_US.UTF-8", kUtf8, 9999, 12, 31, "yyyy", "9999"},
                      // ASCII digits where the locale writes its own.
                      EraCase{"ar_EG.UTF-8", kUtf8, 2024, 1, 5, "yyyy", "2024"},
                      // Failures.
                      EraCase{"C", kUtf8, 2024, 1, 5, "gg", nullptr},
                      EraCase{"POSIX", kUtf8, 2024, 1, 5, "yy", nullptr},
                      EraCase{"xx_YY.UTF-8", kUtf8, 2024, 1, 5, "gg", nullptr},
                      EraCase{kJapanese, kUtf8, 2024, 1, 5, "g", nullptr},
                      EraCase{kJapanese, kUtf8, 2024, 1, 5, "ggyy", nullptr},
                      EraCase{"th_TH.UTF-8", "zh_CN.GBK", 2024, 1, 5, "gg", nullptr}));

// Once the thread has taken the C locale, the service gives no text at all instead of a Gregorian
// era.
TEST(IcuEraTextService, FollowsTheThreadLocaleOnly) {
  LocaleEnvironment environment({{"LC_ALL", "en_US.UTF-8"}});
  TakeUserDefaultThreadLocale();
  IcuEraTextService eras;
  EXPECT_EQ(eras.EraText(2024, 1, 5, "gg"), "AD");

  // Until the thread takes the user's default again, the eras stay those of the loaded values.
  setenv("LC_ALL", "ja_JP.UTF-8@calendar=japanese", 1);
  EXPECT_EQ(eras.EraText(2024, 1, 5, "gg"), "AD");
  TakeUserDefaultThreadLocale();
  EXPECT_EQ(eras.EraText(2024, 1, 5, "gg"), "令和");

  setenv("LC_ALL", "C", 1);
  TakeUserDefaultThreadLocale();
  EXPECT_FALSE(eras.EraText(2024, 1, 5, "gg"));
}

// The eras already answer for en_US once the source is built. UseUserDefaultLocale then moves them
// with no TakeUserDefaultThreadLocale call, so the source and the service follow the same thread
// locale.
TEST(IcuEraTextService, ALocaleSourceReloadMovesTheEras) {
  LocaleEnvironment environment({{"LC_ALL", "en_US.UTF-8"}});
  IcuLocaleSource source;
  IcuEraTextService eras;
  EXPECT_EQ(eras.EraText(2024, 1, 5, "gg"), "AD");
  setenv("LC_ALL", "zh_TW.UTF-8@calendar=roc", 1);
  source.UseUserDefaultLocale();
  EXPECT_EQ(eras.EraText(2024, 1, 5, "gg"), "民國");
}

}  // namespace
}  // namespace velmora
