#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "support/temp_folder.h"

// Run under LANG=en_US.UTF-8: the user's default locale is English (United States).
namespace velmora::win32 {
namespace {

class SettingsChangeTest : public testing::ProgramTest {
 protected:
  // Whether the log shows a reload: the user's default locale taken first, then values read.
  static bool ShowsAReload(const std::vector<std::string>& log) {
    if (log.empty() || log.front() != "user default") return false;
    return std::count(log.begin(), log.end(), "info") > 0;
  }
};

// Whatever section the notice names, the hidden window has the regional values read again,
// through the locale source, before anything else.
TEST_F(SettingsChangeTest, EveryNoticeReloadsTheRegionalValues) {
  struct Notice {
    const char* Name;
    UINT Message;
    WPARAM WParam;
    const char* Section;
  };
  const Notice notices[] = {
      {"regional settings", WM_SETTINGCHANGE, 0, "intl"},
      {"the mouse", WM_SETTINGCHANGE, SPI_SETMOUSE, nullptr},
      {"policy", WM_SETTINGCHANGE, 0, "Policy"},
      {"task bar created", App().TaskbarCreatedMessage(), 0, nullptr},
  };
  for (const Notice& notice : notices) {
    SCOPED_TRACE(notice.Name);
    locale_.ClearLog();
    SendMessageA(App().Handle(), notice.Message, notice.WParam,
                 reinterpret_cast<LPARAM>(notice.Section));
    EXPECT_TRUE(ShowsAReload(locale_.Log()));
  }
}

TEST_F(SettingsChangeTest, TheMainWindowDoesNotReloadByItself) {
  locale_.ClearLog();
  SendMessageA(Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  EXPECT_TRUE(locale_.Log().empty());
}

// A thread left on another locale is put back on the user's default by the notice, and the next
// drop names its files with the values read then. (A running Wine program does not see changes
// of the user's settings themselves, so the change here is the thread's locale.)
TEST_F(SettingsChangeTest, TheNextDropUsesTheValuesOfTheUsersDefaultLocale) {
  testing::TempFolder folder;
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)));
  program_->Regional().Load();
  ASSERT_EQ(program_->Regional().Formats().LongMonthNames[2], "M\xE4rz");
  Form1->Edit1->SetText("mmmm");

  const std::string march = folder / "a.jpg";
  ASSERT_TRUE(testing::WriteWholeFile(march, "a"));
  ASSERT_TRUE(testing::SetAllStamps(march, testing::UtcFileTime(2024, 3, 5, 12, 0, 0)));
  Drop({march});
  EXPECT_TRUE(testing::Exists(folder / "M\xE4rz.jpg"));

  SendMessageA(App().Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
  const std::string again = folder / "b.jpg";
  ASSERT_TRUE(testing::WriteWholeFile(again, "b"));
  ASSERT_TRUE(testing::SetAllStamps(again, testing::UtcFileTime(2024, 3, 6, 12, 0, 0)));
  Drop({again});
  EXPECT_TRUE(testing::Exists(folder / "March.jpg"));
}

}  // namespace
}  // namespace velmora::win32
