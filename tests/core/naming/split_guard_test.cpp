// Values MakeDateSerial never makes: the split raises, yet the formatter does not. Tokens that
// need the failed half write nothing; everything else is written as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

constexpr const char* kEveryDateToken = "y|m|mmm|d|ddd|AAAA|ddddd|e|g";
constexpr const char* kEveryTimeToken = "h|n|s|z|AMPM|A/P|am/pm|t";

TEST(FormatDateSerialSplitGuard, ValuesThatCannotBeSplitWriteNoFields) {
  NamingSetup setup;
  setup.Eras.Answers = {{"gg", "R"}, {"yy", "06"}};
  const std::string pattern = std::string(kEveryDateToken) + "|" + kEveryTimeToken + "|'q'-c-";
  for (const DateSerial value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    SCOPED_TRACE(testing::Message() << "value " << value);
    // The regional patterns' own separators and blanks are still written.
    EXPECT_EQ(setup.Format(pattern, value), "||||||//||||||||||: |q-//-");
    EXPECT_EQ(setup.Format("", value), "//");
  }
  EXPECT_TRUE(setup.Eras.Requests.empty());
}

TEST(FormatDateSerialSplitGuard, DaysBeforeYearOneWriteNoNames) {
  // The split gives year, month and day 0 there: no month has that number, and the day of
  // the week is whatever the split makes of such a day.
  NamingSetup setup;
  const DateSerial value = -700000.25;  // 06:00 of a day 6406 days before 1 January of year 1
  EXPECT_EQ(setup.Format("yyyy|yy|m|mm|mmm|mmmm|d|dd|hh:nn", value), "0000|00|0|00|||0|00|06:00");
  for (const char* pattern : {"ddd", "dddd", "AAA", "AAAA"}) {
    SCOPED_TRACE(pattern);
    const std::string name = setup.Format(pattern, value);
    const auto& names = std::string_view(pattern).size() == 3 ? setup.Formats.ShortDayNames
                                                              : setup.Formats.LongDayNames;
    EXPECT_TRUE(name.empty() || std::find(names.begin(), names.end(), name) != names.end()) << name;
  }
}

}  // namespace
}  // namespace velmora::naming_test
