// The 12-hour decision: the flag set by the AM/PM forms and the look-ahead after an hour.
#include <gtest/gtest.h>

#include "naming_test_support.h"

namespace velmora::naming_test {
namespace {

const DateSerial kHalfPastMidnight = At(2024, 1, 5, 0, 30);
const DateSerial kFivePastOne = At(2024, 1, 5, 13, 5);
const DateSerial kOnePm = At(2024, 1, 5, 13, 0);

TEST(FormatDateSerialHourRule, LookAheadExamples) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"hh:nn AMPM", kHalfPastMidnight, "12:30 am"},
                           {"hh:nn AMPM", kFivePastOne, "01:05 pm"},
                           {"hh:nn", kFivePastOne, "13:05"},
                           // The first look-ahead stops at the second hour.
                           {"hh hh AMPM", kOnePm, "13 01 pm"},
                           {"hh HH AMPM", kOnePm, "13 01 pm"},
                           // A quoted "h" stops it too.
                           {"hh'h' AMPM", kOnePm, "13h pm"},
                           // So does the first "a" outside quotes, a day name here.
                           {"hh AAAA AMPM", kOnePm, "13 Friday pm"},
                           {"hh AAA AMPM", kOnePm, "13 Fri pm"},
                           {"hh a AMPM", kOnePm, "13 a pm"},
                           // Every 12-hour form turns the flag on for the hours after it.
                           {"AMPM hh", kOnePm, "pm 01"},
                           {"AM/PM hh", kOnePm, "PM 01"},
                           {"a/p hh", kOnePm, "p 01"},
                           {"h A/P", kOnePm, "1 P"},
                           {"h am/pm", kOnePm, "1 pm"},
                           {"h x ampm", kOnePm, "1 x pm"},
                           // Quoted "a"s are passed over.
                           {"h 'a' AMPM", kOnePm, "1 a pm"},
                           {"h \"am/pm\"", kOnePm, "13 am/pm"},
                           // Both quote kinds flip the same flag: the form is seen as quoted.
                           {"h\"x'\" AMPM", kOnePm, "13x' pm"},
                           // ...and the other way round: this AMPM is quoted text, yet it counts.
                           {"h'\"AMPM'", kOnePm, "1\"AMPM"},
                       });
}

TEST(FormatDateSerialHourRule, TwelveHourClockFace) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"h AMPM", At(2024, 1, 5, 0), "12 am"},
                           {"h AMPM", At(2024, 1, 5, 1), "1 am"},
                           {"h AMPM", At(2024, 1, 5, 11), "11 am"},
                           {"h AMPM", At(2024, 1, 5, 12), "12 pm"},
                           {"h AMPM", At(2024, 1, 5, 13), "1 pm"},
                           {"hh AMPM", At(2024, 1, 5, 23), "11 pm"},
                           {"h", At(2024, 1, 5, 0), "0"},
                           {"hh", At(2024, 1, 5, 23), "23"},
                       });
}

TEST(FormatDateSerialHourRule, FlagStaysOnForTheLevel) {
  NamingSetup setup;
  ExpectFormats(setup, {
                           {"AMPM hh hh", kOnePm, "pm 01 01"},
                           {"hh AMPM hh", kOnePm, "01 pm 01"},
                           // The second hour finds nothing ahead but the flag is already on.
                           {"hh A/P hh", kOnePm, "01 P 01"},
                           {"hh hh A/P hh", kOnePm, "13 01 P 01"},
                       });
}

TEST(FormatDateSerialHourRule, NestedLevelsKeepTheirOwnFlag) {
  NamingSetup setup;
  // The expansion's AMPM turns on its own flag, never the caller's.
  ExpectFormats(setup, {
                           {"tt hh", kFivePastOne, "1:05:00 pm 13"},
                           {"hh tt", kFivePastOne, "13 1:05:00 pm"},
                       });
  setup.Formats.LongTimePattern = "AMPM";
  ExpectFormats(setup, {{"tt hh", kOnePm, "pm 13"}});
  // A caller's flag does not reach the expansion either.
  setup.Formats.ShortTimePattern = "hh";
  ExpectFormats(setup, {{"AMPM t", kOnePm, "pm 13"}, {"t AMPM", kOnePm, "13 pm"}});
}

}  // namespace
}  // namespace velmora::naming_test
