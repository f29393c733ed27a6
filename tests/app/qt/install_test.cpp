// `cmake --install` puts the program, the command, the icon, the desktop and AppStream entries, the
// manual pages and the shell completions in their standard places under the prefix.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// stat follows links. The result is true only for a regular file with the owner's execute bit; a
// missing path makes stat fail and gives false.
bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & S_IXUSR) != 0;
}

// A file that cannot be opened reads as an empty string, which the tests below take to mean the
// file is missing.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The install runs once for the whole suite into a temporary prefix that every test then only
// reads, so the tests can run in any order.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new QTemporaryDir;
    // Each path is wrapped in single quotes so a prefix or build directory with spaces reaches
    // cmake as one argument. The output is discarded, and only the exit status is kept.
    const std::string command = std::string("'") + VELMORA_CMAKE + "' --install '" +
                                VELMORA_BUILD_DIR + "' --prefix '" + prefix_->path().toStdString() +
                                "' >/dev/null";
    // A failed install does not stop the suite here. It only sets the flag that each test's SetUp
    // checks.
    installed_ = std::system(command.c_str()) == 0;
  }
  // Deleting the QTemporaryDir removes the prefix and everything installed into it.
  static void TearDownTestSuite() { delete prefix_; }
  // Failing in SetUp reports the one cause for each test instead of a list of missing files.
  void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }
  // This needs SetUpTestSuite to have made prefix_. The path is taken relative to the prefix, as
  // in "bin/velmora".
  static std::string Under(const std::string& path) {
    return prefix_->path().toStdString() + "/" + path;
  }

  static QTemporaryDir* prefix_;
  static bool installed_;
};

QTemporaryDir* InstallTest::prefix_ = nullptr;
bool InstallTest::installed_ = false;

TEST_F(InstallTest, TheProgramAndTheCommandGoToBin) {
  EXPECT_TRUE(IsExecutableFile(Under("bin/velmora")));
  EXPECT_TRUE(IsExecutableFile(Under("bin/velmora-rename")));
}

TEST_F(InstallTest, TheIconGoesToTheHicolorThemeInEachSize) {
  for (int size : {16, 32, 48, 256}) {
    const std::string path = Under("share/icons/hicolor/" + std::to_string(size) + "x" +
                                   std::to_string(size) + "/apps/velmora.png");
    // A missing or unreadable file loads as a null image, whose size fails the comparison below.
    const QImage icon(QString::fromStdString(path));
    EXPECT_EQ(icon.size(), QSize(size, size)) << path;
    EXPECT_TRUE(icon.hasAlphaChannel()) << path;
  }
}

TEST_F(InstallTest, TheDesktopEntryStartsTheProgramWithItsIcon) {
  // VELMORA_APP_ID is joined by literal concatenation, so it has to expand to a string literal.
  const std::string path = Under("share/applications/" VELMORA_APP_ID ".desktop");
  const std::string entry = Read(path);
  ASSERT_FALSE(entry.empty()) << path;
  // rfind from position 0 can only match at the start, so it returns 0 exactly when the entry
  // begins with the group header.
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0U);
  // Each line is searched with a newline on both sides, so it must be a whole line: "Exec=velmora
  // %F" or "Name=Velmora2" would not match.
  for (const char* line : {"\nType=Application\n", "\nName=Velmora\n", "\nExec=velmora\n",
                           "\nIcon=velmora\n", "\nTerminal=false\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  // The program takes no files from its command line, so the entry passes none (no %f or %F).
  EXPECT_EQ(entry.find('%'), std::string::npos);
}

TEST_F(InstallTest, TheAppStreamEntryNamesTheDesktopEntryAndThisRelease) {
  const std::string path = Under("share/metainfo/" VELMORA_APP_ID ".metainfo.xml");
  const std::string entry = Read(path);
  ASSERT_FALSE(entry.empty()) << path;
  // The release is matched only up to the closing quote of its version, so other attributes may
  // follow on the same tag.
  for (const char* text :
       {"<id>" VELMORA_APP_ID "</id>",
        "<launchable type=\"desktop-id\">" VELMORA_APP_ID ".desktop</launchable>",
        "<release version=\"" VELMORA_VERSION "\""}) {
    EXPECT_NE(entry.find(text), std::string::npos) << text;
  }
}

TEST_F(InstallTest, TheManualPagesAndCompletionsGoWhereTheirReadersLook) {
  // When VELMORA_MANPAGES is false, no pages are installed and none are checked.
  if (VELMORA_MANPAGES) {
    // Compressed as man reads them; the magic number is gzip's.
    for (const char* page : {"share/man/man1/velmora.1.gz", "share/man/man1/velmora-rename.1.gz"}) {
      EXPECT_EQ(Read(Under(page)).substr(0, 2), "\x1f\x8b") << page;
    }
  }
  for (const char* file : {"share/bash-completion/completions/velmora-rename",
                           "share/zsh/vendor-completions/_velmora-rename",
                           "share/fish/vendor_completions.d/velmora-rename.fish"}) {
    // A missing completion file reads as empty, so the find fails for it as well.
    EXPECT_NE(Read(Under(file)).find("velmora-rename"), std::string::npos) << file;
  }
}

}  // namespace
