// The era tokens through a scripted era service, and the era-name rule by language.
#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

// Tests how the era tokens "g", "G", "e" and "E" get their text from the scripted era service, and
// how a single "g" shortens the era name depending on the language. Each "g" run asks the service
// for the picture "gg". A run of one or two "e" asks for "yy", and three or more ask for "yyyy". A
// single "e" drops a leading "0" from the answer. Failed or throwing requests write nothing, and
// the service is asked whatever the far-east flag or language says.
const DateSerial kValue = At(2024, 1, 5, 13, 45, 59, 999);

// Era names as the services give them.
constexpr char kReiwaUtf8[] = "\xE4\xBB\xA4\xE5\x92\x8C";
constexpr char kReiwaFirstUtf8[] = "\xE4\xBB\xA4";
constexpr char kReiwaCp932[] = "\x97\xDF\x98\x61";
constexpr char kRocUtf8[] = "\xE4\xB8\xAD\xE8\x8F\xAF\xE6\xB0\x91\xE5\x9C\x8B";  // 4 characters
constexpr char kRocLastTwoUtf8[] = "\xE6\xB0\x91\xE5\x9C\x8B";
constexpr char kRocBig5[] = "\xA4\xA4\xB5\xD8\xA5\xC1\xB0\xEA";
constexpr char kRocLastTwoBig5[] = "\xA5\xC1\xB0\xEA";

TEST(FormatDateSerialEras, TokensAndPictures) {
  NamingSetup setup;
  setup.Locale.PrimaryLanguage = 0x11;
  setup.Locale.Utf8Text = true;
  // The answers are keyed by picture, so "g" and "gggg" share the "gg" answer and "e", "E" and
  // "ee" share the "yy" answer; "ggge" shows that a "g" run stops at the "e".
  setup.Eras.Answers = {{"gg", kReiwaUtf8}, {"yy", "06"}, {"yyyy", "0006"}};
  ExpectFormats(setup, {
                           {"g", kValue, kReiwaFirstUtf8},
                           {"G", kValue, kReiwaFirstUtf8},
                           {"gg", kValue, kReiwaUtf8},
                           {"gggg", kValue, kReiwaUtf8},
                           // Only a single "e" drops the "0".
                           {"e", kValue, "6"},
                           {"E", kValue, "6"},
                           {"ee", kValue, "06"},
                           {"eee", kValue, "0006"},
                           {"eeeee", kValue, "0006"},
                           {"ggge", kValue, std::string(kReiwaUtf8) + "6"},
                           {"eeE", kValue, "066"},
                       });
}

TEST(FormatDateSerialEras, FirstZeroOfSingleE) {
  struct Row {
    std::string Answer;
    std::string Want;
  };
  // Only one leading "0" byte is dropped: "06" gives "6", "00" gives "0", "0" gives nothing, and "
  // 6" is kept whole because its first byte is a blank.
  for (const Row& row : std::vector<Row>{
           {"06", "6"}, {"12", "12"}, {"0", ""}, {"00", "0"}, {"", ""}, {"6", "6"}, {" 6", " 6"}}) {
    NamingSetup setup;
    setup.Eras.Answers = {{"yy", row.Answer}};
    SCOPED_TRACE(testing::Message() << "answer " << testing::PrintToString(row.Answer));
    EXPECT_EQ(setup.Format("[e]", kValue), "[" + row.Want + "]");
  }
}

TEST(FormatDateSerialEras, RequestsCarryTheDateAndThePicture) {
  NamingSetup setup;
  setup.Eras.Answers = {{"gg", "R"}, {"yy", "06"}, {"yyyy", "6"}};
  EXPECT_EQ(setup.Format("g ee eee gg e", kValue), "R 06 6 R 6");
  // There is one request per era token, in pattern order, each carrying the value's year, month
  // and day. The blanks and the Gregorian year ask nothing.
  const std::vector<ScriptedEraService::Request> want = {
      {2024, 1, 5, "gg"}, {2024, 1, 5, "yy"}, {2024, 1, 5, "yyyy"},
      {2024, 1, 5, "gg"}, {2024, 1, 5, "yy"},
  };
  EXPECT_EQ(setup.Eras.Requests, want);
}

TEST(FormatDateSerialEras, FailedRequestsWriteNothing) {
  NamingSetup setup;
  setup.Locale.PrimaryLanguage = 0x11;
  // Five era tokens per call, and ExpectFormats formats twice (bare and bracketed), so ten
  // requests are made. The Gregorian "yyyy" is still written.
  ExpectFormats(setup, {{"g|gg|e|ee|eee yyyy", kValue, "|||| 2024"}});
  EXPECT_EQ(setup.Eras.Requests.size(), 10u);  // also with text around

  setup.Eras.Answers = {{"gg", "R"}};
  // Raises makes EraText throw after recording the request. The formatter writes nothing for that
  // token and carries on with the rest of the pattern.
  setup.Eras.Raises = true;
  ExpectFormats(setup, {{"g|e yyyy", kValue, "| 2024"}});

  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService none;
  // With NoEraTextService both era tokens write nothing, leaving only the two blanks and the year.
  EXPECT_EQ(FormatDateSerial("gg ee yyyy", kValue, NamingContext{formats, locale, none}), "  2024");
}

TEST(FormatDateSerialEras, AskedOnEverySystem) {
  // Neither the far-east flag nor the language keeps the service from being asked.
  NamingSetup setup;
  setup.Eras.Answers = {{"gg", "Heisei"}, {"yy", "06"}};
  ExpectFormats(setup, {{"g e", kValue, "Heisei 6"}});
  EXPECT_FALSE(setup.Locale.FarEastLocale);
  // Two tokens per call, formatted twice by ExpectFormats, make four requests.
  EXPECT_EQ(setup.Eras.Requests.size(), 4u);
}

TEST(FormatDateSerialEras, EraNameRule) {
  std::bitset<256> big5;
  // Every byte from 0x81 to 0xFE is a lead byte here.
  for (unsigned byte = 0x81; byte <= 0xFE; ++byte) big5.set(byte);
  struct Row {
    std::uint16_t Language;
    std::uint8_t SubLanguage;
    bool Utf8;
    std::bitset<256> LeadBytes;
    std::string Name;
    std::string Want;
  };
  const std::bitset<256> cp932 = Cp932Locale().LeadByteSet;
  // With Utf8 set, a character is a UTF-8 sequence. Otherwise the lead-byte set decides, and with
  // an empty set each byte is one character. The Traditional Chinese rule shortens only names of
  // exactly four characters; three, five or two are kept whole.
  const std::vector<Row> rows = {
      // Japanese: the first character, whatever makes a character on this system.
      {0x11, 0x01, true, {}, kReiwaUtf8, kReiwaFirstUtf8},
      {0x11, 0x01, false, cp932, kReiwaCp932, "\x97\xDF"},
      {0x11, 0x01, false, {}, kReiwaCp932, "\x97"},
      {0x11, 0x01, false, {}, kReiwaUtf8, "\xE4"},
      {0x11, 0x01, false, cp932, "\x97", "\x97"},
      {0x11, 0x01, true, {}, "Reiwa", "R"},
      {0x11, 0x01, true, {}, "", ""},
      {0x11, 0x05, true, {}, kReiwaUtf8, kReiwaFirstUtf8},
      // A broken UTF-8 sequence counts as far as it goes.
      {0x11,
       0x01,
       true,
       {},
       "\xE4\xBB"
       "A",
       "\xE4\xBB"},
      {0x11, 0x01, true, {}, "\xBB\xA4", "\xBB"},
      // Traditional Chinese: the last two of exactly four characters.
      {0x04, 0x01, true, {}, kRocUtf8, kRocLastTwoUtf8},
      {0x04, 0x01, false, big5, kRocBig5, kRocLastTwoBig5},
      {0x04, 0x01, false, {}, kRocBig5, kRocBig5},
      {0x04, 0x01, false, {}, "ABCD", "CD"},
      {0x04, 0x01, true, {}, "ABC", "ABC"},
      {0x04, 0x01, true, {}, std::string(kRocUtf8) + "A", std::string(kRocUtf8) + "A"},
      {0x04, 0x01, true, {}, kRocLastTwoUtf8, kRocLastTwoUtf8},
      {0x04, 0x01, true, {}, "", ""},
      // Simplified Chinese and every other language keep the whole name.
      {0x04, 0x02, true, {}, kRocUtf8, kRocUtf8},
      {0x04, 0x04, true, {}, "ABCD", "ABCD"},
      {0x09, 0x01, true, {}, kReiwaUtf8, kReiwaUtf8},
      {0x12, 0x01, false, {}, "ABCD", "ABCD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "language " << row.Language << "/" << int{row.SubLanguage}
                                    << ", name " << testing::PrintToString(row.Name));
    NamingSetup setup;
    setup.Locale.PrimaryLanguage = row.Language;
    setup.Locale.SubLanguage = row.SubLanguage;
    setup.Locale.Utf8Text = row.Utf8;
    setup.Locale.LeadByteSet = row.LeadBytes;
    setup.Eras.Answers = {{"gg", row.Name}};
    // The bracketed form checks that the single "g" consumes exactly its own byte.
    EXPECT_EQ(setup.Format("g", kValue), row.Want);
    EXPECT_EQ(setup.Format("[g]", kValue), "[" + row.Want + "]");
    // Two or more "g" never shorten.
    EXPECT_EQ(setup.Format("gg", kValue), row.Name);
  }
}

}  // namespace
}  // namespace velmora::naming_test
