// The double-byte rules: a cp932 lead-byte set injected into SystemLocale, every row checked
// against the same pattern read byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

const DateSerial kMorning = At(2024, 1, 5, 9, 3, 7);
const DateSerial kOnePm = At(2024, 1, 5, 13, 0, 0);

struct DoubleByteCase {
  std::string Pattern;
  DateSerial Value;
  std::string WantCp932;       // lead bytes 0x81-0x9F and 0xE0-0xFC
  std::string WantByteByByte;  // no lead bytes
};

TEST(FormatDateSerialDoubleByte, ScanTakesDoubleByteCharactersWhole) {
  const std::vector<DoubleByteCase> rows = {
      // A double-byte character clears the last letter: "mm" is then a month.
      {"hh\x82\xA0mm", kMorning,
       "09\x82\xA0"
       "01",
       "09\x82\xA0"
       "03"},
      {"hh\x82\xA0nn", kMorning,
       "09\x82\xA0"
       "03",
       "09\x82\xA0"
       "03"},
      // A half-width katakana is one byte of its own and keeps it.
      {"h\xB1mm", kMorning,
       "9\xB1"
       "03",
       "9\xB1"
       "03"},
      // A second byte is never a letter, a quote or a separator.
      {"\x83y", kMorning, "\x83y",
       "\x83"
       "24"},
      {"\x81m", kMorning, "\x81m",
       "\x81"
       "1"},
      {"\x81'yy", kMorning, "\x81'24", "\x81yy"},
      {"\x81\"yy\"", kMorning, "\x81\"24", "\x81yy"},
      {"\x81/", kMorning, "\x81/", "\x81-"},
      {"\x81:", kMorning, "\x81:", "\x81."},
      {"\x81"
       "AMPM",
       kMorning,
       "\x81"
       "A1P1",
       "\x81"
       "am"},
      // A lead byte as second byte belongs to the character before it.
      {"\x81\x81yy", kMorning,
       "\x81\x81"
       "24",
       "\x81\x81"
       "24"},
      {"\x81\x81\x81yy", kMorning, "\x81\x81\x81y24",
       "\x81\x81\x81"
       "24"},
      // Inside quotes the same: the second byte does not close the text.
      {"'\x81''", kMorning, "\x81'", "\x81"},
      {"'\x81'yy'", kMorning, "\x81'yy",
       "\x81"
       "24"},
  };
  for (const DoubleByteCase& row : rows) {
    SCOPED_TRACE(testing::Message() << "pattern " << testing::PrintToString(row.Pattern));
    NamingSetup setup;
    setup.Formats.DateSep = '-';
    setup.Formats.TimeSep = '.';
    setup.Locale = Cp932Locale();
    EXPECT_EQ(setup.Format(row.Pattern, row.Value), row.WantCp932);
    EXPECT_EQ(setup.Format("[" + row.Pattern + "]", row.Value), "[" + row.WantCp932 + "]");
    setup.Locale = SystemLocale{};
    EXPECT_EQ(setup.Format(row.Pattern, row.Value), row.WantByteByByte);
  }
}

TEST(FormatDateSerialDoubleByte, HourLookAheadTakesDoubleByteCharactersWhole) {
  const std::vector<DoubleByteCase> rows = {
      // The "h" or "a" of a second byte does not stop the look-ahead...
      {"h\x81h AMPM", kOnePm, "1\x81h pm",
       "13\x81"
       "1 pm"},
      {"h\x81"
       "a AMPM",
       kOnePm,
       "1\x81"
       "a pm",
       "13\x81"
       "a pm"},
      // ...and a quote there does not hide what follows.
      {"h\x81'AMPM", kOnePm, "1\x81'pm",
       "13\x81"
       "AMPM"},
  };
  for (const DoubleByteCase& row : rows) {
    SCOPED_TRACE(testing::Message() << "pattern " << testing::PrintToString(row.Pattern));
    NamingSetup setup;
    setup.Locale = Cp932Locale();
    EXPECT_EQ(setup.Format(row.Pattern, row.Value), row.WantCp932);
    setup.Locale = SystemLocale{};
    EXPECT_EQ(setup.Format(row.Pattern, row.Value), row.WantByteByByte);
  }
}

TEST(FormatDateSerialDoubleByte, LeadByteAtTheVeryEndIsOneCharacter) {
  NamingSetup setup;
  setup.Locale = Cp932Locale();
  ExpectFormats(setup, {
                           {"\x81", kMorning, "\x81", false},
                           {"yy\x81", kMorning, "24\x81", false},
                           {"'\x81", kMorning, "\x81", false},
                           {"h\x81", kOnePm, "13\x81", false},
                       });
}

TEST(FormatDateSerialDoubleByte, OnlyTheLeadByteSetCounts) {
  // The far-east flag does not drive the scan; the set alone does.
  NamingSetup setup;
  setup.Locale = Cp932Locale();
  setup.Locale.FarEastLocale = false;
  ExpectFormats(setup, {{"\x83y", kMorning, "\x83y"}});
  // Any byte can be a lead byte, even a pattern letter.
  setup.Locale = SystemLocale{};
  setup.Locale.LeadByteSet.set('y');
  ExpectFormats(setup, {{"yyyy", kMorning, "yyyy"}, {"mmyyy", kMorning, "01yyy", false}});
  // A lead byte that is an hour letter opens a character; the look-ahead goes on past it.
  setup.Locale.LeadByteSet.reset();
  setup.Locale.LeadByteSet.set('H');
  ExpectFormats(setup, {{"hHx AMPM", kOnePm, "1Hx pm"}});
}

}  // namespace
}  // namespace velmora::naming_test
