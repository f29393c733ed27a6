// The application title from the program file's name, and the error box's period rule, on bytes.
#include <gtest/gtest.h>

#include <string>

#include "app/qt/application_title.h"
#include "app/qt/error_box_text.h"

namespace velmora {
namespace {

struct TitleCase {
  std::string ProgramFile;
  std::string Title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, NameAfterTheLastSlashCutAtItsFirstPeriodLowerCasedAfterItsFirst) {
  EXPECT_EQ(ApplicationTitle(GetParam().ProgramFile), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationTitleTest,
    ::testing::Values(TitleCase{"/usr/bin/velmora", "velmora"},
                      TitleCase{"/opt/apps/PHOTO.EXE", "Photo"},
                      TitleCase{"/home/u/My.Photo Tool.exe", "My"},
                      TitleCase{"/home/u/.hidden", ""}, TitleCase{"/usr/bin/", ""},
                      TitleCase{"VELMORA", "Velmora"},       // no slash: the whole path
                      TitleCase{"/a.b/RENAMER", "Renamer"},  // a period in a folder counts not
                      TitleCase{"/x/ÄRGER.bin", "Ärger"},    // the first character whole
                      TitleCase{"/x/日本GO", "日本go"},
                      TitleCase{"/x/\xff"
                                "ABC",
                                "\xff"
                                "abc"},  // a byte that is no character
                      TitleCase{"/x/back\\SLASH", "back\\slash"}));

struct PeriodCase {
  std::string Message;
  std::string Shown;
};

class ErrorBoxTextRuleTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(ErrorBoxTextRuleTest, AppendsAPeriodAfterACharacterThatSortsAfterIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().Message), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextRuleTest,
    ::testing::Values(PeriodCase{"", ""}, PeriodCase{".", "."}, PeriodCase{"a", "a."},
                      PeriodCase{"ends.", "ends."}, PeriodCase{"ends ", "ends "},
                      PeriodCase{"ends\n", "ends\n"}, PeriodCase{"ends-", "ends-"},
                      PeriodCase{"ends/", "ends/."}, PeriodCase{"ends0", "ends0."},
                      PeriodCase{"ends?", "ends?."}, PeriodCase{"ends:", "ends:."},
                      PeriodCase{"ends~", "ends~."}, PeriodCase{"終わり。", "終わり。."},
                      PeriodCase{"é", "é."},
                      // A cut sequence still ends in a byte above the period.
                      PeriodCase{"cut \xe3\x80", "cut \xe3\x80."}));

}  // namespace
}  // namespace velmora
