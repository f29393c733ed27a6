// Regional patterns expand once; what an expansion does stays inside it.
#include <gtest/gtest.h>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

const DateSerial kMorning = At(2024, 1, 5, 9, 3, 7);
const DateSerial kMidnight = At(2024, 1, 5);

TEST(FormatDateSerialNesting, CompositeTokensInsideAnExpansionWriteNothing) {
  struct Row {
    std::string ShortDatePattern;
    std::string Pattern;
    DateSerial Value;
    std::string Want;
  };
  const std::vector<Row> rows = {
      {"c", "c", kMidnight, ""},
      {"c", "c", kMorning, " 9:03:07 am"},
      {"c", "ddddd", kMorning, ""},
      {"c", "", kMidnight, ""},
      {"t", "ddddd", kMorning, ""},
      {"tt", "c", kMidnight, ""},
      {"ddddd", "ddddd", kMorning, ""},
      {"dddddd", "", kMidnight, ""},
      {"d/t/ddddd", "ddddd", kMorning, "5//"},
      {"yy c tt dddddd", "c", kMidnight, "24   "},
      {"[c]", "", kMorning, "[] 9:03:07 am"},
      // Only the composite tokens are silent: the rest of the expansion is written.
      {"dd.mm.yyyy", "", kMorning, "05.01.2024 9:03:07 am"},
  };
  for (const Row& row : rows) {
    NamingSetup setup;
    setup.Formats.ShortDatePattern = row.ShortDatePattern;
    SCOPED_TRACE(testing::Message()
                 << "ShortDatePattern " << testing::PrintToString(row.ShortDatePattern)
                 << ", pattern " << testing::PrintToString(row.Pattern));
    EXPECT_EQ(setup.Format(row.Pattern, row.Value), row.Want);
  }
}

TEST(FormatDateSerialNesting, EveryCompositeIsSilentOneLevelDown) {
  NamingSetup setup;
  setup.Formats.ShortDatePattern = "<c|ddddd|dddddd|t|tt>";
  setup.Formats.LongDatePattern = setup.Formats.ShortDatePattern;
  setup.Formats.ShortTimePattern = setup.Formats.ShortDatePattern;
  setup.Formats.LongTimePattern = setup.Formats.ShortDatePattern;
  ExpectFormats(setup, {
                           {"ddddd", kMorning, "<||||>"},
                           {"dddddd", kMorning, "<||||>"},
                           {"t", kMorning, "<||||>"},
                           {"tt", kMorning, "<||||>"},
                           {"c", kMorning, "<||||> <||||>"},
                           {"c", kMidnight, "<||||>"},
                       });
}

TEST(FormatDateSerialNesting, EmptyRegionalPatternsWriteNothing) {
  NamingSetup setup;
  setup.Formats.ShortDatePattern = "";
  setup.Formats.LongDatePattern = "";
  setup.Formats.ShortTimePattern = "";
  ExpectFormats(setup, {
                           {"ddddd", kMorning, ""},
                           {"dddddd", kMorning, ""},
                           {"t", kMorning, ""},
                           {"c", kMorning, " 9:03:07 am"},
                           {"c", kMidnight, ""},
                       });
  setup.Formats.LongTimePattern = "";
  // The blank belongs to "c", whatever the time pattern holds.
  ExpectFormats(setup, {{"c", kMorning, " "}, {"tt", kMorning, ""}});
}

TEST(FormatDateSerialNesting, ExpansionKeepsTheCallersLastLetter) {
  NamingSetup setup;
  // The expansion ends on an hour; the caller's "m" still follows its own "t".
  // A moved string, not an assigned literal: GCC 12 at -O3 takes the in-place copy of the
  // assignment for an overlapping one and warns -Wrestrict (GCC bug 105329).
  setup.Formats.ShortTimePattern = std::string("h");
  ExpectFormats(setup, {{"tm", kMorning, "91"}, {"htmm", kMorning, "9901"}});
  // Its own hour makes the next "m" a minute, inside the expansion.
  setup.Formats.LongDatePattern = "h:m";
  ExpectFormats(setup, {{"dddddd", kMorning, "9:3"}});
}

}  // namespace
}  // namespace velmora::naming_test
