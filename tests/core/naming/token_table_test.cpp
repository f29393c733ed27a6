// Every row of the token table, the last-letter rule and the "A" forms, at fallback values.
#include <gtest/gtest.h>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

// Single-digit fields everywhere: widths show.
const DateSerial kFriday = At(2024, 1, 5, 9, 3, 7, 5);
// Two-digit fields everywhere, afternoon.
const DateSerial kMonday = At(1987, 11, 23, 13, 45, 59, 123);

// Year runs of one or two letters print the last two digits, and runs of three or more print four
// digits padded with zeros, so year 5 gives "05" for "yy" and "0005" for "yyyy". Letter case does
// not change the output.
TEST(FormatDateSerialTokens, YearRuns) {
  // Each test builds its own NamingSetup, so field changes made in one test never reach another.
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"y", kFriday, "24"},
                           {"yy", kFriday, "24"},
                           {"yyy", kFriday, "2024"},
                           {"yyyy", kFriday, "2024"},
                           {"yyyyyyy", kFriday, "2024"},
                           {"Y", kMonday, "87"},
                           {"YYY", kMonday, "1987"},
                           {"y", At(2000, 7, 4), "00"},
                           {"yy", At(5, 3, 1), "05"},
                           {"yyyy", At(5, 3, 1), "0005"},
                           {"yyyy", At(9999, 12, 31), "9999"},
                           // A run is one letter in one case: 1, 1 and 2.
                           {"yYyy", kFriday, "242424"},
                       });
}

// For months, one letter prints the number without padding, two pad it to two digits, three print
// the short name and four or more print the long name. "mMm" is three one-letter runs, each
// printing "11" for November, which gives "111111".
TEST(FormatDateSerialTokens, MonthRuns) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"m", kFriday, "1"},
                           {"mm", kFriday, "01"},
                           {"m", kMonday, "11"},
                           {"mm", kMonday, "11"},
                           {"mmm", kFriday, "Jan"},
                           {"mmmm", kFriday, "January"},
                           {"MMMMMM", kMonday, "November"},
                           {"Mm", kFriday, "11"},
                           {"mMm", kMonday, "111111"},
                       });
}

// An "n" run is always the minute, and its width stops at two digits ("NNN" gives "03"). An "m"
// run after an hour letter is also the minute, so even four m's give "03" and not the long month
// name "January".
TEST(FormatDateSerialTokens, MinuteRuns) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"n", kFriday, "3"},
                           {"nn", kFriday, "03"},
                           {"NNN", kFriday, "03"},
                           {"n", kMonday, "45"},
                           // After an hour letter "m" is the minute, whatever its count.
                           {"hm", kFriday, "93"},
                           {"hmm", kFriday, "903"},
                           {"hmmmm", kFriday, "903"},
                           {"HM", kMonday, "1345"},
                       });
}

// For days, one or two letters print the day of the month and three or four print the weekday
// name. Five letters print the short date pattern. Six or more print the long date pattern, so
// "dddddddd" still gives the long date.
TEST(FormatDateSerialTokens, DayRuns) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"d", kFriday, "5"},
                           {"dd", kFriday, "05"},
                           {"dd", kMonday, "23"},
                           {"ddd", kFriday, "Fri"},
                           {"dddd", kFriday, "Friday"},
                           {"DDDD", kMonday, "Monday"},
                           {"ddd", At(1899, 12, 30), "Sat"},
                           {"dddd", At(2000, 7, 4), "Tuesday"},
                           {"ddddd", kFriday, "1/5/24"},
                           {"dddddd", kFriday, "January 5, 2024"},
                           {"dddddddd", kMonday, "November 23, 1987"},
                       });
}

// The "h" and "s" runs stop at two digits and "z" (milliseconds) stops at three, so "zzzz" on 5 ms
// gives "005". "t" prints the short time, and "tt" or more print the long time, with the lowercase
// am or pm text of the fallback regional values.
TEST(FormatDateSerialTokens, TimeRuns) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"h", kFriday, "9"},
                           {"hh", kFriday, "09"},
                           {"hhhh", kFriday, "09"},
                           {"h", kMonday, "13"},
                           {"s", kFriday, "7"},
                           {"ss", kFriday, "07"},
                           {"SSS", kMonday, "59"},
                           {"z", kFriday, "5"},
                           {"zz", kFriday, "05"},
                           {"zzz", kFriday, "005"},
                           {"zzzz", kFriday, "005"},
                           // Widths pad and never cut.
                           {"z", kMonday, "123"},
                           {"zz", kMonday, "123"},
                           {"t", kFriday, "9:03 am"},
                           {"tt", kFriday, "9:03:07 am"},
                           {"ttt", kMonday, "1:45:59 pm"},
                           {"T", kMonday, "1:45 pm"},
                       });
}

// "c" prints the short date and adds the long time only when the value has a nonzero hour, minute
// or second. Hour 0 with a second set prints as "12:00:01 am".
TEST(FormatDateSerialTokens, DateTimeComposite) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"c", At(2024, 1, 5, 9, 3, 7), "1/5/24 9:03:07 am"},
                           {"ccc", At(2024, 1, 5, 9, 3, 7), "1/5/24 9:03:07 am"},
                           {"C", kMonday, "11/23/87 1:45:59 pm"},
                           {"c", At(2024, 1, 5), "1/5/24"},
                           // Milliseconds alone do not bring the time.
                           {"c", At(2024, 1, 5, 0, 0, 0, 500), "1/5/24"},
                           {"c", At(2024, 1, 5, 0, 0, 1), "1/5/24 12:00:01 am"},
                           {"c", At(2024, 1, 5, 0, 1, 0), "1/5/24 12:01:00 am"},
                           // The empty pattern stands for "c".
                           {"", At(2024, 1, 5, 9, 3, 7), "1/5/24 9:03:07 am", false},
                           {"", At(2024, 1, 5), "1/5/24", false},
                           {"", At(2024, 1, 5, 0, 0, 0, 500), "1/5/24", false},
                       });
}

// The half-day forms choose by hour, with 12:00 as the first afternoon value. "AM/PM", "am/pm" and
// "A/P" copy the letter case of the half they choose, so "Am/pM" at noon gives "pM". "AMPM" in any
// case prints the regional am or pm text. Runs of "A" with no form behave like "d": three give the
// short day name and four the long one.
TEST(FormatDateSerialTokens, AForms) {
  NamingSetup setup;
  // The last millisecond before noon, to pin the boundary from the morning side.
  const DateSerial morning = At(2024, 1, 5, 11, 59, 59, 999);
  const DateSerial noon = At(2024, 1, 5, 12);
  ExpectFormats(setup, {
                           {"AM/PM", morning, "AM"},
                           {"AM/PM", noon, "PM"},
                           {"am/pm", morning, "am"},
                           {"am/pm", noon, "pm"},
                           {"Am/pM", morning, "Am"},
                           {"Am/pM", noon, "pM"},
                           {"A/P", morning, "A"},
                           {"a/p", noon, "p"},
                           {"A/p", morning, "A"},
                           {"A/p", noon, "p"},
                           {"AMPM", morning, "am"},
                           {"ampm", noon, "pm"},
                           {"aMpM", At(2024, 1, 5, 0), "am"},
                           {"AMPM", At(2024, 1, 5, 23, 59), "pm"},
                           {"AAAA", noon, "Friday"},
                           {"aaAa", noon, "Friday"},
                           {"AAA", noon, "Fri"},
                           {"aAa", noon, "Fri"},
                           // No run: an "a" that starts no form is one byte as typed.
                           {"a", noon, "a"},
                           {"aa", noon, "aa"},
                           {"AAAAA", noon, "FridayA"},
                           {"AAAAAAA", noon, "FridayFri"},
                           // "A" then a month.
                           {"AM", noon, "A1"},
                           {"A/", noon, "A/"},
                           {"AM/P", noon, "A1/P"},
                           {"A/PM", morning, "A1"},
                       });
}

// "/" and ":" print the date and time separators. Letters that start no token, digits, punctuation
// and high bytes are copied as they are, including a NUL byte inside the pattern.
TEST(FormatDateSerialTokens, SeparatorsAndPlainBytes) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"/", kFriday, "/"},
                           {":", kFriday, ":"},
                           {"yy/mm:dd", kFriday, "24/01:05"},
                           {"x", kFriday, "x"},
                           {"X", kFriday, "X"},
                           {"bfijklopqruvw", kFriday, "bfijklopqruvw"},
                           {"BFIJKLOPQRUVW", kFriday, "BFIJKLOPQRUVW"},
                           {"0123456789 -_.,;!?#$%&()*+<=>@\\^`{|}~", kFriday,
                            "0123456789 -_.,;!?#$%&()*+<=>@\\^`{|}~"},
                           // Bytes above 127 are bytes like any other when no lead byte is set.
                           {"\x81\xE9\xFF", kFriday, "\x81\xE9\xFF"},
                           {std::string("a\0b", 3), kFriday, std::string("a\0b", 3)},
                       });

  // Changed separators show that "/" and ":" are replaced by the values in Formats at format time,
  // not by fixed characters.
  setup.Formats.DateSep = '-';
  setup.Formats.TimeSep = '.';
  ExpectFormats(setup, {{"yy/mm:dd", kFriday, "24-01.05"}});

  // A zero-byte separator prints nothing at all. A lone "/" then gives an empty string, while a
  // NUL typed in the pattern is still copied.
  setup.Formats.DateSep = '\0';
  setup.Formats.TimeSep = '\0';
  ExpectFormats(setup, {{"/", kFriday, ""}, {"yy/mm:dd", kFriday, "240105"}});
}

// Whether "m" means month or minute depends only on the last letter before it. It is the minute
// only right after an hour letter: after "n", "s", "x" or "a" the same "mm" gives the month "01".
TEST(FormatDateSerialTokens, LastLetterDecidesMonthOrMinute) {
  NamingSetup setup;
  const DateSerial value = At(2024, 1, 5, 9, 3, 7);
  ExpectFormats(setup, {
                           {"yyyymmddhhnnss", value, "20240105090307"},
                           {"yyyymmddhhmmss", value, "20240105090307"},
                           // Last letter "Y" before the first mm, "H" before the second.
                           {"yyyy-mm-dd hh-mm", value, "2024-01-05 09-03"},
                           // The first "m" makes the last letter "N": the second is a month.
                           {"h:m:m", At(1987, 11, 23, 13, 45, 59), "13:45:11"},
                           {"hMm", value, "931"},
                           // Non-letters keep the last letter.
                           {"h 5:-mm", value, "9 5:-03"},
                           {"h\xE9mm", value,
                            "9\xE9"
                            "03"},
                           // Any letter sets it, also one that writes itself.
                           {"hxmm", value, "9x01"},
                           {"xmm", value, "x01"},
                           {"hXmm", value, "9X01"},
                           {"hammm", value, "9aJan"},
                           {"hsmm", value, "9701"},
                           {"nmm", value, "301"},
                       });
}

// Names are looked up from the Formats arrays. Month index 0 is January and 10 is November; day
// index 0 is Sunday, so 5 is Friday and 1 is Monday. An empty name or am text set here prints as
// nothing, because no fallback applies at format time. "AAA" reads the same short day array as
// "ddd".
TEST(FormatDateSerialTokens, RegionalNamesAndTexts) {
  NamingSetup setup;
  setup.Formats.ShortMonthNames[0] = "\x88\xEA\x8C\x8E";  // "1 month" in cp932
  setup.Formats.LongMonthNames[10] = "";
  setup.Formats.ShortDayNames[5] = "\xE9\x87\x91";  // "gold" (Friday) in UTF-8
  setup.Formats.LongDayNames[1] = "Montag";
  setup.Formats.AmText = "";
  setup.Formats.PmText = "\xE5\x8D\x88\xE5\xBE\x8C";  // "afternoon" in UTF-8
  ExpectFormats(setup, {
                           {"mmm", kFriday, "\x88\xEA\x8C\x8E"},
                           {"mmmm", kMonday, ""},
                           {"ddd", kFriday, "\xE9\x87\x91"},
                           {"AAA", kFriday, "\xE9\x87\x91"},
                           {"AAAA", kMonday, "Montag"},
                           {"AMPM", kFriday, ""},
                           {"AMPM", kMonday, "\xE5\x8D\x88\xE5\xBE\x8C"},
                       });
}

}  // namespace
}  // namespace velmora::naming_test
