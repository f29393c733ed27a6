/*
 * Tests for the two readers of a photo's date-taken text: ReadExifDateTime, for Exif's "YYYY:MM:DD
 * HH:MM:SS" with its sub-seconds given apart, and ReadXmpDateTime, for XMP's ISO-like form. Each
 * case gives the kind expected and, for Date only, the seven fields that ExpectReading compares.
 */
#include "platform/exiv2/date_taken_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::exiv2 {
namespace {

struct TextCase {
  std::string DateTime;
  std::string SubSeconds;  // Exif only
  DateTakenKind Kind;
  // Left value-initialized in the cases that expect Unknown or Other.
  LocalStampFields Fields;  // looked at for Date only
};

void ExpectReading(const DateTakenReading& reading, const TextCase& c, const std::string& shown) {
  EXPECT_EQ(reading.Kind, c.Kind) << shown;
  // A kind that differs is already reported, so fields are compared only when both readings are
  // Date.
  if (c.Kind != DateTakenKind::Date || reading.Kind != DateTakenKind::Date) {
    return;
  }
  const LocalStampFields& got = reading.Fields;
  const LocalStampFields& want = c.Fields;
  // Compared as one vector, so a failure prints all seven fields side by side.
  EXPECT_EQ((std::vector<std::int64_t>{got.Year, got.Month, got.Day, got.Hour, got.Minute,
                                       got.Second, got.Millisecond}),
            (std::vector<std::int64_t>{want.Year, want.Month, want.Day, want.Hour, want.Minute,
                                       want.Second, want.Millisecond}))
      << shown;
}

TEST(ReadExifDateTime, FieldsAndSubSecondsAsWritten) {
  using K = DateTakenKind;
  // Sub-seconds are read as the digits of a fraction of a second, cut to milliseconds: "042" gives
  // 42, "7" gives 700, "12345" gives 123. Spaces around them are dropped (" 42 " gives 420), and a
  // non-digit gives 0 while the date stays a Date. A trailing NUL or space is accepted, an
  // all-zero or all-blank date is Unknown, and any other shape is Other.
  const TextCase cases[] = {
      {"2024:01:05 09:03:07", "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {"2024:01:05 09:03:07", "042", K::Date, {2024, 1, 5, 9, 3, 7, 42}},
      {"2024:01:05 09:03:07", "7", K::Date, {2024, 1, 5, 9, 3, 7, 700}},
      {"2024:01:05 09:03:07", "12345", K::Date, {2024, 1, 5, 9, 3, 7, 123}},
      {"2024:01:05 09:03:07", "999999", K::Date, {2024, 1, 5, 9, 3, 7, 999}},
      {"2024:01:05 09:03:07", " 42 ", K::Date, {2024, 1, 5, 9, 3, 7, 420}},
      {"2024:01:05 09:03:07", "4x", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {std::string("2024:01:05 09:03:07\0", 20), "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      // The fields stay as written: whether they form a date is not this reader's to say.
      {"2024:13:32 25:61:61", "", K::Date, {2024, 13, 32, 25, 61, 61, 0}},
      {"", "", K::Unknown, {}},
      {"0000:00:00 00:00:00", "000", K::Unknown, {}},
      {"    :  :     :  :  ", "", K::Unknown, {}},
      {"2024-01-05 09:03:07", "", K::Other, {}},
      {"2024:01:05T09:03:07", "", K::Other, {}},
      {"2024:01:05 09:03", "", K::Other, {}},
      {"2024:01:05 09:03:07 ", "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {"2024:01:05 09:03:07+01:00", "", K::Other, {}},
      {"+024:01:05 09:03:07", "", K::Other, {}},
      {"yesterday", "", K::Other, {}},
  };
  for (const TextCase& c : cases) {
    // PrintToString, so that the case with the embedded NUL shows it.
    ExpectReading(ReadExifDateTime(c.DateTime, c.SubSeconds), c,
                  ::testing::PrintToString(c.DateTime) + " " + c.SubSeconds);
  }
}

TEST(ReadXmpDateTime, ZoneIsPassedOverAndFractionCut) {
  using K = DateTakenKind;
  // A zone, Z or ±hh:mm, is dropped without being applied, the fraction is cut to milliseconds and
  // the seconds may be missing. A date alone, a dot with no digits, a zone without its colon and
  // Exif's own form are each Other.
  const TextCase cases[] = {
      {"2024-01-05T09:03:07", "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {"2024-01-05T09:03:07+09:00", "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {"2024-01-05T09:03:07-05:00", "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {"2024-01-05T09:03:07Z", "", K::Date, {2024, 1, 5, 9, 3, 7, 0}},
      {"2024-01-05T09:03:07.042", "", K::Date, {2024, 1, 5, 9, 3, 7, 42}},
      {"2024-01-05T09:03:07.7+01:00", "", K::Date, {2024, 1, 5, 9, 3, 7, 700}},
      {"2024-01-05T09:03:07.12345Z", "", K::Date, {2024, 1, 5, 9, 3, 7, 123}},
      {"2024-01-05T09:03", "", K::Date, {2024, 1, 5, 9, 3, 0, 0}},
      {"2024-01-05T09:03+01:00", "", K::Date, {2024, 1, 5, 9, 3, 0, 0}},
      {"", "", K::Unknown, {}},
      {"0000-00-00T00:00:00", "", K::Unknown, {}},
      {"2024-01-05", "", K::Other, {}},
      {"2024", "", K::Other, {}},
      {"2024-01-05T09:03:07.", "", K::Other, {}},
      {"2024-01-05T09:03:07+0100", "", K::Other, {}},
      {"2024-01-05 09:03:07", "", K::Other, {}},
      {"2024:01:05 09:03:07", "", K::Other, {}},
  };
  for (const TextCase& c : cases) {
    ExpectReading(ReadXmpDateTime(c.DateTime), c, c.DateTime);
  }
}

}  // namespace
}  // namespace velmora::exiv2
