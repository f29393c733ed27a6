// Quoted text: written as it stands, no escape, the other quote kind an ordinary byte.
#include <gtest/gtest.h>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

const DateSerial kValue = At(2024, 1, 5, 9, 3, 7);

TEST(FormatDateSerialQuotes, QuotedText) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"'yyyy'", kValue, "yyyy"},
                           {"\"yyyy\"", kValue, "yyyy"},
                           {"'h:mm AMPM / c'", kValue, "h:mm AMPM / c"},
                           {"''", kValue, ""},
                           {"\"\"", kValue, ""},
                           {"''yy''", kValue, "24"},
                           // No escape: two quotes in a row end one text and open the next.
                           {"'it''s'", kValue, "its"},
                           {"\"it's\"", kValue, "it's"},
                           {"'say \"hi\"'", kValue, "say \"hi\""},
                           {"yy'-'mm", kValue, "24-01"},
                           // Quoted text keeps the last letter: the minute after the hour.
                           {"h'x'mm", kValue, "9x03"},
                           {"h\"\"mm", kValue, "903"},
                       });
  // Without a closing quote the rest of the level is text, so no text can follow it.
  ExpectFormats(setup, {
                           {"'yyyy", kValue, "yyyy", false},
                           {"yy\"mm 'dd", kValue, "24mm 'dd", false},
                           {"'", kValue, "", false},
                       });
  EXPECT_EQ(setup.Format("['yyyy]", kValue), "[yyyy]");
}

}  // namespace
}  // namespace velmora::naming_test
