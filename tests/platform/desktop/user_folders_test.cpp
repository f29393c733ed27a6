/*
 * Tests for finding the pictures folder. UserFolderIn is checked against a table of user-dirs.dirs
 * texts with "/home/u" as the home, and PicturesFolder against real files, picking user-dirs.dirs
 * from XDG_CONFIG_HOME or HOME/.config and falling back to HOME/Pictures. The Environment helper
 * saves each variable before a test changes it and sets it back when the test ends.
 */
#include "platform/desktop/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/test_files.h"

// The pictures folder, as xdg-user-dir PICTURES finds it in user-dirs.dirs.

namespace velmora::desktop {
namespace {

struct DirsCase {
  const char* Name;
  const char* File;  // the text of user-dirs.dirs
  std::optional<std::string> Want;
};

// A value counts only in double quotes and only when it starts with "$HOME/" or "/". In the case
// of no known form, the unquoted B, the relative Pictures, the $HOMEX prefix and the unclosed D
// are each passed over, so A stays. Escaped quotes, dollars and backslashes lose their backslash.
const DirsCase kCases[] = {
    {"as xdg-user-dirs-update writes it",
     "# This file is written by xdg-user-dirs-update\n"
     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
     "/home/u/Bilder"},
    {"an absolute path", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
    {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"", "/home/u/"},
    {"quotes, dollars and backslashes as the shell escapes them",
     "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" \\$hots \\\\ 写真\"\n",
     "/home/u/My \"Best\" $hots \\ 写真"},
    {"the last line wins, indented or not",
     "XDG_PICTURES_DIR=\"$HOME/A\"\n  XDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
    {"a line of no known form is passed over",
     "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=$HOME/B\nXDG_PICTURES_DIR=\"Pictures\"\n"
     "XDG_PICTURES_DIR=\"$HOMEX/C\"\nXDG_PICTURES_DIR=\"$HOME/D\n",
     "/home/u/A"},
    {"another name", "XDG_PICTURES_DIRS=\"$HOME/A\"\n#XDG_PICTURES_DIR=\"$HOME/B\"\n",
     std::nullopt},
    {"none", "", std::nullopt},
};

TEST(UserFolderIn, ReadsTheLinesXdgUserDirsWrites) {
  for (const DirsCase& c : kCases) {
    // The expected paths are the cases' values with "$HOME" replaced by this home.
    EXPECT_EQ(UserFolderIn(c.File, "PICTURES", "/home/u"), c.Want) << c.Name;
  }
}

// The environment of this test program, for one test.
class Environment {
 public:
  void Set(const char* name, const std::string& value) {
    // Kept before the change, so the saved value is the one in place now.
    Keep(name);
    ::setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Keep(name);
    ::unsetenv(name);
  }
  ~Environment() {
    // Sets each kept name back to the value saved for it, and unsets it where there was none.
    for (const auto& [name, value] : kept_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  void Keep(const char* name) {
    const char* value = std::getenv(name);
    kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST(PicturesFolder, ComesFromTheConfigFolderElsePictures) {
  testing::TempFolder home;
  testing::TempFolder config;
  Environment environment;
  environment.Set("HOME", home.Path());
  environment.Unset("XDG_CONFIG_HOME");
  std::string whyNot;
  // No user-dirs.dirs at all gives HOME/Pictures; whyNot is looked at only once the last call
  // fails.
  EXPECT_EQ(PicturesFolder(whyNot), home / "Pictures") << "no user-dirs.dirs";

  ::mkdir((home / ".config").c_str(), 0700);
  testing::WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(PicturesFolder(whyNot), home / "Bilder") << "~/.config";

  // Written before XDG_CONFIG_HOME is set, so the preceding lookup still read HOME/.config.
  testing::WriteFile(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/photos\"\n");
  environment.Set("XDG_CONFIG_HOME", config.Path());
  EXPECT_EQ(PicturesFolder(whyNot), "/srv/photos") << "XDG_CONFIG_HOME";
  // The base directory rules take only absolute paths.
  environment.Set("XDG_CONFIG_HOME", "relative");
  EXPECT_EQ(PicturesFolder(whyNot), home / "Bilder") << "a relative XDG_CONFIG_HOME";

  // XDG_CONFIG_HOME is still "relative" here, so no config folder is left to use: an empty result,
  // with its reason in whyNot.
  environment.Unset("HOME");
  EXPECT_EQ(PicturesFolder(whyNot), "");
  EXPECT_EQ(whyNot, "HOME is not set");
}

}  // namespace
}  // namespace velmora::desktop
