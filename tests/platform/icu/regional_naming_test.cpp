// Name patterns written with the regional values of real locales, from the loader through the
// formatter, in process and through velmora-rename.

#include <gtest/gtest.h>

#include <string>

#include "cli/command_runner.h"
#include "core/datetime/date_serial.h"
#include "core/naming/format_date_serial.h"
#include "core/regional/regional_values.h"
#include "locale_environment.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"

namespace velmora {
namespace {

using testing::LocaleEnvironment;

struct NamingCase {
  std::initializer_list<LocaleEnvironment::Setting> Settings;
  const char* Pattern;
  std::uint16_t Hour;
  const char* Want;
};

// Only LC_TIME carries the calendar modifier; LC_ALL, LC_CTYPE and LANG are unset by
// LocaleEnvironment, so the era text must come from the time category alone.
constexpr LocaleEnvironment::Setting kJapaneseEra = {"LC_TIME", "ja_JP.UTF-8@calendar=japanese"};

// Every Want is the text for minute 3 and second 7 of one fixed day at the case's Hour, as both
// tests below build it. Under "C", the era parts of "gg|e" give nothing, leaving only the literal
// "|".
const NamingCase kCases[] = {
    {{kJapaneseEra}, "ggge", 9, "令和6"},
    // The era-name rule cuts to one character, not to one byte of it.
    {{kJapaneseEra}, "g", 9, "令"},
    {{kJapaneseEra}, "gg e/m/d", 9, "令和 6/1/5"},
    {{kJapaneseEra}, "ddddd", 9, "令和6/1/5"},
    {{kJapaneseEra}, "dddddd", 9, "令和6年1月5日金曜日"},
    {{kJapaneseEra, {"LC_CTYPE", "ja_JP.UTF-8"}}, "ggge", 9, "令和6"},
    {{{"LC_ALL", "ja_JP.UTF-8"}}, "mmmm dddd AMPM", 9, "1月 金曜日 午前"},
    {{{"LC_ALL", "ja_JP.UTF-8"}}, "c", 13, "2024/01/05 13:03:07"},
    {{{"LC_ALL", "ja_JP.UTF-8"}}, "dddddd", 13, "2024年1月5日金曜日"},
    {{{"LC_ALL", "en_US.UTF-8"}}, "c", 13, "1/5/24 1:03:07 PM"},
    {{{"LC_ALL", "en_US.UTF-8"}}, "dddddd", 13, "Friday, January 5, 2024"},
    {{{"LC_ALL", "en_US.UTF-8"}}, "gg e", 13, "AD 24"},
    {{{"LC_ALL", "de_DE.UTF-8"}}, "ddddd tt", 9, "05.01.24 09:03:07"},
    {{{"LC_ALL", "ko_KR.UTF-8"}}, "t", 13, "오후 1:03"},
    {{{"LC_ALL", "ko_KR.UTF-8"}}, "yyyy/mm/dd", 13, "2024/01/05"},
    {{{"LC_ALL", "zh_TW.UTF-8@calendar=roc"}}, "gg eee", 9, "民國 113"},
    {{{"LC_ALL", "zh_TW.UTF-8@calendar=roc"}}, "ddddd", 9, "民國113/1/5"},
    // GBK bytes: 2024年1月5日星期五.
    {{{"LC_ALL", "zh_CN.GBK"}},
     "dddddd",
     9,
     "2024\xC4\xEA"
     "1\xD4\xC2"
     "5\xC8\xD5\xD0\xC7\xC6\xDA\xCE\xE5"},
    {{{"LC_ALL", "C"}}, "c", 13, "1/5/24 1:03:07 pm"},
    {{{"LC_ALL", "C"}}, "gg|e", 13, "|"},
};

class RegionalNaming : public ::testing::TestWithParam<NamingCase> {
 protected:
  // Any locale of the case that the C library lacks skips the test rather than failing it;
  // CLibraryHasLocale drops the "@" modifier before asking.
  void SetUp() override {
    for (const LocaleEnvironment::Setting& setting : GetParam().Settings) {
      if (!testing::CLibraryHasLocale(setting.Value)) {
        GTEST_SKIP() << "the C library has no locale " << setting.Value << " (locale-gen)";
      }
    }
  }
};

TEST_P(RegionalNaming, InProcess) {
  const NamingCase& c = GetParam();
  // Declared first, so the case's variables are in place before RegionalValues loads and are
  // restored only after the other locals are destroyed.
  LocaleEnvironment environment(c.Settings);
  IcuLocaleSource source;
  IcuEraTextService eras;
  RegionalValues values(source, eras);
  // Load reads the locale from the environment set above, so it must run after environment is
  // constructed.
  values.Load();
  // The same moment that ThroughVelmoraRename passes as --at text.
  DateSerial value = MakeDateSerial(2024, 1, 5, c.Hour, 3, 7, 0);
  EXPECT_EQ(FormatDateSerial(c.Pattern, value, values.Context()), c.Want) << c.Pattern;
}

TEST_P(RegionalNaming, ThroughVelmoraRename) {
  const NamingCase& c = GetParam();
  LocaleEnvironment environment(c.Settings);
  // Pads the hour to two digits: hour 9 gives "09:03:07" and hour 13 gives "13:03:07".
  std::string at =
      "2024-01-05 " + std::string(c.Hour < 10 ? "0" : "") + std::to_string(c.Hour) + ":03:07";
  // The program is expected to read the locale variables set by environment, the same ones
  // InProcess loads from.
  testing::CommandResult result =
      testing::RunProgram(VELMORA_RENAME, {"--pattern", c.Pattern, "--at", at});
  EXPECT_EQ(result.Status, 0) << result.Err;
  // The program prints the name followed by a single newline.
  EXPECT_EQ(result.Out, std::string(c.Want) + "\n") << c.Pattern;
}

INSTANTIATE_TEST_SUITE_P(Table, RegionalNaming, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace velmora
