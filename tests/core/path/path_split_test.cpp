/*
 * Tests that FolderPart and ExtensionPart split a path under the Windows or POSIX syntax and a
 * locale's lead byte set, and that LastDelimiter finds the last delimiter byte. Cp932 and Gbk
 * build far-east locales from their lead byte ranges, and LocaleOf picks one for each table row.
 * Every SplitCase row runs as its own parameterized test, named after the row's description. Under
 * the Windows syntax, the byte after a lead byte is taken as part of the same character and never
 * separates. Under the POSIX syntax, only "/" separates, whatever the locale.
 */
#include "core/path/path_split.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <string>
#include <string_view>

namespace velmora {
namespace {

// Lead bytes 0x81–0x9F and 0xE0–0xFC, with the far-east flag set.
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

// Lead bytes 0x81–0xFE. This is wider than cp932, so more UTF-8 bytes count as lead bytes here.
SystemLocale Gbk() {
  SystemLocale locale;
  locale.FarEastLocale = true;
  for (int byte = 0x81; byte <= 0xFE; ++byte) {
    locale.LeadByteSet.set(static_cast<std::size_t>(byte));
  }
  return locale;
}

// The code page of the locale a case is split under.
enum class CodePage { kSingleByte, kCp932, kGbk };
using enum CodePage;

// The single-byte case leaves the switch, and the final return gives a default locale, so every
// enum value returns a locale.
SystemLocale LocaleOf(CodePage codePage) {
  switch (codePage) {
    case kCp932:
      return Cp932();
    case kGbk:
      return Gbk();
    case kSingleByte:
      break;
  }
  return SystemLocale{};
}

// Folder is the expected prefix up to and including the last separator, or empty if there is none.
// Extension runs from the last dot after that folder to the end, dot included, or is empty. The
// case "odd run of lead bytes" shows the pairing: 81 81 form one character and 81 5C form the
// next, so no separator is left and Folder is empty. In the even run, 81 81 pair up and the 5C
// stands alone as a separator.
struct SplitCase {
  const char* Name;
  std::string_view Path;
  PathSyntax Syntax;
  CodePage Text;
  std::string_view Folder;
  std::string_view Extension;
};

// "\x95\x5C" is one cp932 character whose second byte is the backslash byte.
const SplitCase kSplitCases[] = {
    {"full path", "C:\\dir\\file.jpg", kWindowsPathSyntax, kSingleByte, "C:\\dir\\", ".jpg"},
    {"drive only", "C:file.jpg", kWindowsPathSyntax, kSingleByte, "C:", ".jpg"},
    {"bare name", "file", kWindowsPathSyntax, kSingleByte, "", ""},
    {"empty path", "", kWindowsPathSyntax, kSingleByte, "", ""},
    {"dot in folder", "C:\\dir.d\\file", kWindowsPathSyntax, kSingleByte, "C:\\dir.d\\", ""},
    {"two extensions", "C:\\a.tar.png", kWindowsPathSyntax, kSingleByte, "C:\\", ".png"},
    {"name is extension", "C:\\d\\.png", kWindowsPathSyntax, kSingleByte, "C:\\d\\", ".png"},
    {"ends in dot", "C:\\d\\file.", kWindowsPathSyntax, kSingleByte, "C:\\d\\", "."},
    {"slash is no delimiter", "C:\\d\\sub.x/file", kWindowsPathSyntax, kSingleByte, "C:\\d\\",
     ".x/file"},
    {"colon after backslash", "C:\\d\\a:b.jpg", kWindowsPathSyntax, kSingleByte,
     "C:\\d\\a:", ".jpg"},
    {"cp932 second byte is not a separator", "C:\\dir\\\x95\x5Cx.jpg", kWindowsPathSyntax, kCp932,
     "C:\\dir\\", ".jpg"},
    {"without far east every 0x5C separates", "C:\\dir\\\x95\x5Cx.jpg", kWindowsPathSyntax,
     kSingleByte, "C:\\dir\\\x95\x5C", ".jpg"},
    {"cp932 character in the extension", "C:\\d\\x.\x95\x5C", kWindowsPathSyntax, kCp932, "C:\\d\\",
     ".\x95\x5C"},
    {"same bytes without far east", "C:\\d\\x.\x95\x5C", kWindowsPathSyntax, kSingleByte,
     "C:\\d\\x.\x95\x5C", ""},
    {"folder of a double-byte name", "C:\\\x95\x5C\\x.jpg", kWindowsPathSyntax, kCp932,
     "C:\\\x95\x5C\\", ".jpg"},
    {"even run of lead bytes",
     "\x81\x81\x5C"
     "a",
     kWindowsPathSyntax, kCp932, "\x81\x81\x5C", ""},
    {"odd run of lead bytes",
     "\x81\x81\x81\x5C"
     "a",
     kWindowsPathSyntax, kCp932, "", ""},
    {"run after a double-byte char",
     "\x95\x5C\x81\x5C"
     "a",
     kWindowsPathSyntax, kCp932, "", ""},
    {"delimiter first", "\\a.b", kWindowsPathSyntax, kCp932, "\\", ".b"},
    {"lead byte at the end", "d\\\x81", kWindowsPathSyntax, kCp932, "d\\", ""},
    {"colon as second byte", "a\x81:b.jpg", kWindowsPathSyntax, kCp932, "", ".jpg"},
    {"posix path", "/home/u/a.jpg", kPosixPathSyntax, kSingleByte, "/home/u/", ".jpg"},
    {"posix backslash is a name byte", "/home/u/a\\b.jpg", kPosixPathSyntax, kSingleByte,
     "/home/u/", ".jpg"},
    {"posix colon is a name byte", "d/a:b", kPosixPathSyntax, kSingleByte, "d/", ""},
    {"posix dot in folder", "/home/u.d/file", kPosixPathSyntax, kSingleByte, "/home/u.d/", ""},
    {"posix dot in backslash part", "d/a.b\\c", kPosixPathSyntax, kSingleByte, "d/", ".b\\c"},
    {"posix relative name", "x.png", kPosixPathSyntax, kSingleByte, "", ".png"},
    {"posix root", "/.png", kPosixPathSyntax, kSingleByte, "/", ".png"},
    // Linux paths are split at every slash and dot whatever the locale: the UTF-8 bytes of 旅
    // (E6 97 85) and 真 (E7 9C 9F) are runs of lead bytes in GBK and cp932 alike.
    {"posix utf 8 folder under gbk", "/x/\xE6\x97\x85/a.jpg", kPosixPathSyntax, kGbk,
     "/x/\xE6\x97\x85/", ".jpg"},
    {"posix utf 8 name under gbk", "/x/\xE7\x9C\x9F.jpg", kPosixPathSyntax, kGbk, "/x/", ".jpg"},
    {"posix utf 8 folder and name under gbk", "/\xE6\x97\x85/\xE7\x9C\x9F.jpg", kPosixPathSyntax,
     kGbk, "/\xE6\x97\x85/", ".jpg"},
    {"posix utf 8 folder under cp932", "/x/\xE6\x97\x85/a.jpg", kPosixPathSyntax, kCp932,
     "/x/\xE6\x97\x85/", ".jpg"},
    {"posix gbk names under gbk", "/x/\xC2\xC3/\xD5\xE6.jpg", kPosixPathSyntax, kGbk,
     "/x/\xC2\xC3/", ".jpg"},
    {"posix slash after a lone lead byte", "\x81/a.b", kPosixPathSyntax, kCp932, "\x81/", ".b"},
    {"posix dot after a lone lead byte", "d/a\x81.b", kPosixPathSyntax, kGbk, "d/", ".b"},
    {"posix cp932 backslash pair is name bytes", "/d/\x95\x5C.jpg", kPosixPathSyntax, kCp932, "/d/",
     ".jpg"},
    // The Windows syntax keeps the double-byte rule under GBK: the same UTF-8 bytes take the
    // backslash after them as their second byte.
    {"windows utf 8 bytes under gbk", "C:\\x\\\xE6\x97\x85\\a.jpg", kWindowsPathSyntax, kGbk,
     "C:\\x\\", ".jpg"},
    {"windows gbk second byte is not a separator", "C:\\d\\\x95\x5Cx.jpg", kWindowsPathSyntax, kGbk,
     "C:\\d\\", ".jpg"},
};

// GoogleTest calls this to print a failing parameter, so failures show the row's description
// instead of raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.Name;
}

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

// Both functions run on the same row and locale, so a folder and an extension can be checked for
// the same split.
TEST_P(PathSplit, FolderAndExtensionPart) {
  const SplitCase& c = GetParam();
  const SystemLocale locale = LocaleOf(c.Text);
  EXPECT_EQ(FolderPart(c.Path, c.Syntax, locale), c.Folder);
  EXPECT_EQ(ExtensionPart(c.Path, c.Syntax, locale), c.Extension);
}

// GoogleTest parameter names may contain only letters, digits and underscores. Every other byte
// becomes "_", so "full path" becomes "full_path", and each description must stay unique after
// this change.
INSTANTIATE_TEST_SUITE_P(Cases, PathSplit, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& param) {
                           std::string name;
                           for (const char* p = param.param.Name; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Position counts from one: "a\\b\\c" gives 4, the last backslash. Zero means no delimiter was
// found.
struct DelimiterCase {
  std::string_view Path;
  std::string_view Delimiters;
  bool FarEast;
  std::size_t Position;
};

// With the far-east flag, "\\\x95\x5C\x95\x5C" gives 1, because both 5C bytes are second bytes of
// pairs. "\x81\x5C\x5C" gives 3, because only the final 5C stands alone.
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

// Plain loop over the rows; the streamed path bytes tell which row failed.
TEST(LastDelimiter, PositionFromOne) {
  for (const DelimiterCase& c : kDelimiterCases) {
    // FarEast rows use the cp932 lead bytes. Other rows use a default locale, where every byte is
    // a character of its own.
    const SystemLocale locale = c.FarEast ? Cp932() : SystemLocale{};
    EXPECT_EQ(LastDelimiter(c.Path, c.Delimiters, locale), c.Position)
        << "path bytes: " << ::testing::PrintToString(std::string(c.Path));
  }
}

// The flag alone changes nothing: with an empty lead byte set, 0x95 starts no pair, so the
// backslash at position 3 is found.
TEST(LastDelimiter, FarEastWithoutLeadBytesSkipsNothing) {
  SystemLocale locale;
  locale.FarEastLocale = true;
  EXPECT_EQ(LastDelimiter("a\x95\x5C", "\\", locale), 3U);
}

}  // namespace
}  // namespace velmora
