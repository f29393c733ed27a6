#include "core/path/path_split.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <string>
#include <string_view>

namespace velmora {
namespace {

SystemLocale Cp932() {
  SystemLocale locale;
  locale.FarEastLocale = true;
  for (int byte = 0x81; byte <= 0x9F; ++byte) {
    locale.LeadByteSet.set(static_cast<std::size_t>(byte));
  }
  for (int byte = 0xE0; byte <= 0xFC; ++byte) {
    locale.LeadByteSet.set(static_cast<std::size_t>(byte));
  }
  return locale;
}

struct SplitCase {
  const char* Name;
  std::string_view Path;
  PathSyntax Syntax;
  bool FarEast;
  std::string_view Folder;
  std::string_view Extension;
};

// "\x95\x5C" is one cp932 character whose second byte is the backslash byte.
const SplitCase kSplitCases[] = {
    {"full path", "C:\\dir\\file.jpg", kWindowsPathSyntax, false, "C:\\dir\\", ".jpg"},
    {"drive only", "C:file.jpg", kWindowsPathSyntax, false, "C:", ".jpg"},
    {"bare name", "file", kWindowsPathSyntax, false, "", ""},
    {"empty path", "", kWindowsPathSyntax, false, "", ""},
    {"dot in folder", "C:\\dir.d\\file", kWindowsPathSyntax, false, "C:\\dir.d\\", ""},
    {"two extensions", "C:\\a.tar.png", kWindowsPathSyntax, false, "C:\\", ".png"},
    {"name is extension", "C:\\d\\.png", kWindowsPathSyntax, false, "C:\\d\\", ".png"},
    {"ends in dot", "C:\\d\\file.", kWindowsPathSyntax, false, "C:\\d\\", "."},
    {"slash is no delimiter", "C:\\d\\sub.x/file", kWindowsPathSyntax, false, "C:\\d\\", ".x/file"},
    {"colon after backslash", "C:\\d\\a:b.jpg", kWindowsPathSyntax, false, "C:\\d\\a:", ".jpg"},
    {"cp932 second byte is not a separator", "C:\\dir\\\x95\x5Cx.jpg", kWindowsPathSyntax, true,
     "C:\\dir\\", ".jpg"},
    {"without far east every 0x5C separates", "C:\\dir\\\x95\x5Cx.jpg", kWindowsPathSyntax, false,
     "C:\\dir\\\x95\x5C", ".jpg"},
    {"cp932 character in the extension", "C:\\d\\x.\x95\x5C", kWindowsPathSyntax, true, "C:\\d\\",
     ".\x95\x5C"},
    {"same bytes without far east", "C:\\d\\x.\x95\x5C", kWindowsPathSyntax, false,
     "C:\\d\\x.\x95\x5C", ""},
    {"folder of a double-byte name", "C:\\\x95\x5C\\x.jpg", kWindowsPathSyntax, true,
     "C:\\\x95\x5C\\", ".jpg"},
    {"even run of lead bytes",
     "\x81\x81\x5C"
     "a",
     kWindowsPathSyntax, true, "\x81\x81\x5C", ""},
    {"odd run of lead bytes",
     "\x81\x81\x81\x5C"
     "a",
     kWindowsPathSyntax, true, "", ""},
    {"run after a double-byte char",
     "\x95\x5C\x81\x5C"
     "a",
     kWindowsPathSyntax, true, "", ""},
    {"delimiter first", "\\a.b", kWindowsPathSyntax, true, "\\", ".b"},
    {"lead byte at the end", "d\\\x81", kWindowsPathSyntax, true, "d\\", ""},
    {"colon as second byte", "a\x81:b.jpg", kWindowsPathSyntax, true, "", ".jpg"},
    {"posix path", "/home/u/a.jpg", kPosixPathSyntax, false, "/home/u/", ".jpg"},
    {"posix backslash is a name byte", "/home/u/a\\b.jpg", kPosixPathSyntax, false, "/home/u/",
     ".jpg"},
    {"posix colon is a name byte", "d/a:b", kPosixPathSyntax, false, "d/", ""},
    {"posix dot in folder", "/home/u.d/file", kPosixPathSyntax, false, "/home/u.d/", ""},
    {"posix dot in backslash part", "d/a.b\\c", kPosixPathSyntax, false, "d/", ".b\\c"},
    {"posix relative name", "x.png", kPosixPathSyntax, false, "", ".png"},
    {"posix root", "/.png", kPosixPathSyntax, false, "/", ".png"},
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.Name;
}

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, FolderAndExtensionPart) {
  const SplitCase& c = GetParam();
  const SystemLocale locale = c.FarEast ? Cp932() : SystemLocale{};
  EXPECT_EQ(FolderPart(c.Path, c.Syntax, locale), c.Folder);
  EXPECT_EQ(ExtensionPart(c.Path, c.Syntax, locale), c.Extension);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathSplit, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& param) {
                           std::string name;
                           for (const char* p = param.param.Name; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

struct DelimiterCase {
  std::string_view Path;
  std::string_view Delimiters;
  bool FarEast;
  std::size_t Position;
};

const DelimiterCase kDelimiterCases[] = {
    {"abc", "\\", false, 0},
    {"a\\b\\c", "\\", false, 4},
    {"a\\b:c", "\\:", false, 4},
    {"\\", "\\", false, 1},
    {"\\", "\\", true, 1},
    {"a\x95\x5C", "\\", true, 0},
    {"a\x95\x5C", "\\", false, 3},
    {"\\\x95\x5C\x95\x5C", "\\", true, 1},
    {"\x95\x5C\x81\x81\x5C", "\\", true, 5},
    {"\x81\x5C\x5C", "\\", true, 3},
    // A NUL byte is never a delimiter, nor is a byte of no set.
    {std::string_view("a\0b", 3), "\\", false, 0},
};

TEST(LastDelimiter, PositionFromOne) {
  for (const DelimiterCase& c : kDelimiterCases) {
    const SystemLocale locale = c.FarEast ? Cp932() : SystemLocale{};
    EXPECT_EQ(LastDelimiter(c.Path, c.Delimiters, locale), c.Position)
        << "path bytes: " << ::testing::PrintToString(std::string(c.Path));
  }
}

TEST(LastDelimiter, FarEastWithoutLeadBytesSkipsNothing) {
  SystemLocale locale;
  locale.FarEastLocale = true;
  EXPECT_EQ(LastDelimiter("a\x95\x5C", "\\", locale), 3U);
}

}  // namespace
}  // namespace velmora
