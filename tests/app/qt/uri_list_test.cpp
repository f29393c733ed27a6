// The local paths of a drag's URI list, as bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/qt/uri_list.h"

namespace velmora {
namespace {

// Name names the case in test output; UriList is the input text; Paths holds the expected paths as
// raw bytes, in order.
struct UriListCase {
  const char* Name;
  std::string UriList;
  std::vector<std::string> Paths;
};

// Without this, gtest would print the whole struct as bytes when a case fails.
void PrintTo(const UriListCase& c, std::ostream* out) {
  *out << c.Name;
}

class UriListTest : public ::testing::TestWithParam<UriListCase> {};

TEST_P(UriListTest, GivesTheLocalPathsInTheirOrder) {
  // "studio" is passed as this machine's host name. The ThisMachine case shows it matches whatever
  // its case, and OtherHost shows any other host is dropped.
  EXPECT_EQ(LocalPathsFromUriList(GetParam().UriList, "studio"), GetParam().Paths);
}

// A case with an empty Paths expects every line of its list to be refused. The name generator uses
// each case's Name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lists, UriListTest,
    ::testing::Values(
        UriListCase{"OnePath", "file:///home/u/a.jpg\r\n", {"/home/u/a.jpg"}},
        UriListCase{"InOrder",
                    "file:///b.jpg\r\nfile:///a.jpg\r\nfile:///c.jpg\r\n",
                    {"/b.jpg", "/a.jpg", "/c.jpg"}},
        UriListCase{"LastLineWithoutEnd", "file:///a.jpg\r\nfile:///b.jpg", {"/a.jpg", "/b.jpg"}},
        UriListCase{"LineFeedsAlone", "file:///a.jpg\nfile:///b.jpg\n", {"/a.jpg", "/b.jpg"}},
        UriListCase{"PercentEscapes", "file:///tmp/a%20b%25c%2523.jpg\r\n", {"/tmp/a b%c%23.jpg"}},
        UriListCase{
            "BytesThatAreNotUtf8", "file:///tmp/%FF%fe%81%5C.jpg\r\n", {"/tmp/\xff\xfe\x81\\.jpg"}},
        UriListCase{"RawUtf8", "file:///tmp/写真.jpg\r\n", {"/tmp/写真.jpg"}},
        UriListCase{"EscapedNewLine", "file:///tmp/a%0Ab.jpg\r\n", {"/tmp/a\nb.jpg"}},
        UriListCase{"Localhost",
                    "file://localhost/a.jpg\r\nfile://LOCALHOST/b.jpg\r\n",
                    {"/a.jpg", "/b.jpg"}},
        UriListCase{
            "ThisMachine", "file://studio/a.jpg\r\nfile://Studio/b.jpg\r\n", {"/a.jpg", "/b.jpg"}},
        UriListCase{"SchemeInCapitals", "FILE:///a.jpg\r\n", {"/a.jpg"}},
        UriListCase{"OneSlashForm", "file:/a.jpg\r\n", {"/a.jpg"}},
        UriListCase{"Comments", "# from a file manager\r\nfile:///a.jpg\r\n", {"/a.jpg"}},
        UriListCase{"EmptyLines", "\r\n\r\nfile:///a.jpg\r\n\r\n", {"/a.jpg"}},
        UriListCase{"OtherHost", "file://elsewhere/a.jpg\r\nfile:///b.jpg\r\n", {"/b.jpg"}},
        UriListCase{"OtherSchemes",
                    "https://example.org/a.jpg\r\nsmb://server/b.jpg\r\ntrash:/c.jpg\r\n",
                    {}},
        UriListCase{"RelativePath", "file:a.jpg\r\nfile://\r\n", {}},
        UriListCase{"QueryOrFragment", "file:///a.jpg?x.jpg\r\nfile:///b.jpg#c.jpg\r\n", {}},
        UriListCase{"BrokenEscapes", "file:///a%2.jpg\r\nfile:///b%zz.jpg\r\nfile:///c%\r\n", {}},
        UriListCase{"NulByte", "file:///a%00.jpg\r\n", {}},
        UriListCase{"RawControlCharacter", "file:///a\tb.jpg\r\n", {}},
        UriListCase{"Nothing", "", {}}),
    [](const ::testing::TestParamInfo<UriListCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace velmora
