/*
 * Checks that ParsePosixLocaleName turns POSIX locale names into ICU locale ids, refusing the C
 * and POSIX locales, paths, bare words and malformed language or region parts, and that
 * LocaleNameFromEnvironment picks the variable a category is read from. Each environment case runs
 * under a LocaleEnvironment, so only the variables the case names are set.
 */
#include "platform/icu/posix_locale_name.h"

#include <gtest/gtest.h>

#include "locale_environment.h"

namespace velmora {
namespace {

struct NameCase {
  const char* Name;
  // IcuId is the id expected from IcuLocaleId, or nullptr where the parse must give no value.
  const char* IcuId;  // nullptr: no locale
};

class PosixLocaleNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PosixLocaleNames, GiveTheIcuLocale) {
  const NameCase& c = GetParam();
  std::optional<PosixLocaleName> parts = ParsePosixLocaleName(c.Name);
  if (c.IcuId == nullptr) {
    // The streamed message is only evaluated when the expectation fails, so *parts is dereferenced
    // only when the parse wrongly gave a value.
    EXPECT_FALSE(parts) << c.Name << " gave " << IcuLocaleId(*parts);
  } else {
    // ASSERT ends the case here, so the next line never dereferences an empty optional.
    ASSERT_TRUE(parts) << c.Name;
    EXPECT_EQ(IcuLocaleId(*parts), c.IcuId) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PosixLocaleNames,
    ::testing::Values(
        NameCase{"ja_JP.UTF-8@calendar=japanese", "ja_JP@calendar=japanese"},
        NameCase{"zh_TW.UTF-8@calendar=roc", "zh_TW@calendar=roc"},
        NameCase{"en_US.UTF-8", "en_US"}, NameCase{"en_US.utf8", "en_US"},
        NameCase{"de_DE", "de_DE"}, NameCase{"de_DE@euro", "de_DE"},
        NameCase{"de_DE.ISO-8859-15@euro", "de_DE"}, NameCase{"sr_RS@latin", "sr_Latn_RS"},
        NameCase{"uz_UZ.UTF-8@cyrillic", "uz_Cyrl_UZ"}, NameCase{"zh_CN.GBK", "zh_CN"},
        NameCase{"ja", "ja"}, NameCase{"yue_HK", "yue_HK"}, NameCase{"es_419.UTF-8", "es_419"},
        NameCase{"JA_jp", "ja_JP"}, NameCase{"C", nullptr}, NameCase{"POSIX", nullptr},
        NameCase{"C.UTF-8", nullptr}, NameCase{"C.utf8", nullptr}, NameCase{"", nullptr},
        NameCase{"/usr/lib/locale/ja_JP", nullptr}, NameCase{"english", nullptr},
        NameCase{"ja_JPN", nullptr}, NameCase{"ja_", nullptr}, NameCase{"_JP", nullptr},
        NameCase{"j1_JP", nullptr}));

struct EnvironmentCase {
  std::initializer_list<testing::LocaleEnvironment::Setting> Settings;
  const char* Want;
};

// The cases show the order LC_ALL, then the asked category, then LANG, with LC_CTYPE not consulted
// for LC_TIME. An empty LC_ALL or LC_TIME counts as unset and falls through to LANG. With nothing
// set, the result is the empty string.
TEST(LocaleNameFromEnvironment, TakesLcAllThenTheCategoryThenLang) {
  const EnvironmentCase cases[] = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_TIME", "ja_JP.UTF-8"}, {"LANG", "ko_KR.UTF-8"}},
       "de_DE.UTF-8"},
      {{{"LC_TIME", "ja_JP.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, "ja_JP.UTF-8"},
      {{{"LC_CTYPE", "zh_CN.GBK"}, {"LANG", "ko_KR.UTF-8"}}, "ko_KR.UTF-8"},
      {{{"LANG", "ko_KR.UTF-8"}}, "ko_KR.UTF-8"},
      {{{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko_KR.UTF-8"},
      {{}, ""},
  };
  for (const EnvironmentCase& c : cases) {
    // Created inside the loop, so each case's variables are put back when the iteration ends,
    // before the next case sets its own.
    testing::LocaleEnvironment environment(c.Settings);
    EXPECT_EQ(LocaleNameFromEnvironment("LC_TIME"), c.Want);
  }
}

}  // namespace
}  // namespace velmora
