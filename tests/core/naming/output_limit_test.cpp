// The one 256-byte output area: every write keeps what fits, cut at byte 256 exactly.
#include <gtest/gtest.h>

#include <string>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

const DateSerial kValue = At(2024, 1, 5, 9, 3, 7);

std::string Xs(std::size_t count) {
  return std::string(count, 'x');
}

// Built by appending: GCC 12 at -O3 takes "'" + text (an insert at the front of a temporary) for
// an overlapping copy and warns -Wrestrict (GCC bug 105329).
std::string Quoted(const std::string& text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

TEST(FormatDateSerialOutputLimit, CutsAtByte256) {
  NamingSetup setup;
  setup.Locale = Cp932Locale();
  setup.Formats.LongMonthNames[0] = std::string(300, 'J');
  setup.Formats.LongDatePattern = Xs(200);
  // Nothing past the limit is written, whichever kind of write it is; no row can take text
  // around it, since the closing text would be cut.
  ExpectFormats(setup, {
                           {Xs(256), kValue, Xs(256), false},
                           {Xs(257), kValue, Xs(256), false},
                           {Xs(1000), kValue, Xs(256), false},
                           {Xs(254) + "yy", kValue, Xs(254) + "24", false},
                           {Xs(255) + "yyyy", kValue, Xs(255) + "2", false},
                           {Xs(256) + "yyyy", kValue, Xs(256), false},
                           {Xs(250) + "dddd", kValue, Xs(250) + "Friday", false},
                           {Xs(251) + "dddd", kValue, Xs(251) + "Frida", false},
                           {"mmmm", kValue, std::string(256, 'J'), false},
                           {Quoted(Xs(300)), kValue, Xs(256), false},
                           {"dddddd dddddd", kValue, Xs(200) + " " + Xs(55), false},
                           {Xs(255) + "/:", kValue, Xs(255) + "/", false},
                           // Inside a double-byte character: its first byte is the last byte.
                           {Xs(255) + "\x82\xA0", kValue, Xs(255) + "\x82", false},
                           {Xs(254) + "\x82\xA0\x82\xA0", kValue, Xs(254) + "\x82\xA0", false},
                           {Quoted(Xs(255) + "\x82\xA0"), kValue, Xs(255) + "\x82", false},
                       });
}

TEST(FormatDateSerialOutputLimit, LongNestedPatternsShareTheArea) {
  NamingSetup setup;
  setup.Formats.ShortDatePattern = "dddd, mmmm d, yyyy " + Xs(100);
  setup.Formats.LongTimePattern = "hh:nn:ss " + Xs(200);
  const std::string date = "Friday, January 5, 2024 " + Xs(100);
  const std::string time = "09:03:07 " + Xs(200);
  EXPECT_EQ(setup.Format("c", kValue), (date + " " + time).substr(0, 256));
  EXPECT_EQ(setup.Format("c c", kValue), (date + " " + time).substr(0, 256));
}

}  // namespace
}  // namespace velmora::naming_test
