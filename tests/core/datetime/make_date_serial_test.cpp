/*
 * Tests MakeDateSerial and CheckDateSerialFields from tables of seven 16-bit fields, so values
 * such as 65535 can be passed. Known dates and times must give exact serial values, with the whole
 * part counting days from 30 December 1899 and the fraction moving away from zero by the time of
 * day. Out-of-range fields must raise EConvertError with the date message before the time message.
 * Make and Check unpack one row into the two calls under test, and MessageOf reports a wrong
 * exception class as well as a wrong text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "core/datetime/date_serial.h"
#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"
#include "error_message.h"

namespace velmora {
namespace {

struct Fields {
  std::uint16_t Year, Month, Day, Hour, Minute, Second, Millisecond;
};

// Used after << in the expectations, so a failure names its row.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << f.Year << '-' << f.Month << '-' << f.Day << ' ' << f.Hour << ':' << f.Minute << ':'
             << f.Second << '.' << f.Millisecond;
}

DateSerial Make(const Fields& f) {
  return MakeDateSerial(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond);
}

void Check(const Fields& f) {
  CheckDateSerialFields(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond);
}

struct MakeCase {
  Fields In;
  DateSerial Want;  // compared bit for bit
};

// On negative days the time moves the value further below zero: 29 December 1899 is day -1, and
// 18:00 gives -1 - 0.75 = -1.75.
TEST(MakeDateSerial, GivesTheValueOfKnownDates) {
  const MakeCase cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1899, 12, 30, 6, 0, 0, 0}, 0.25},
      {{1899, 12, 30, 12, 0, 0, 0}, 0.5},
      {{1899, 12, 29, 0, 0, 0, 0}, -1.0},
      {{1899, 12, 29, 12, 0, 0, 0}, -1.5},
      {{1899, 12, 29, 18, 0, 0, 0}, -1.75},
      {{1899, 12, 31, 6, 0, 0, 0}, 1.25},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
      {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // no 29 February 1900
      {{1970, 1, 1, 0, 0, 0, 0}, 25'569.0},
      {{1601, 1, 1, 0, 0, 0, 0}, -109'205.0},
      {{1, 1, 1, 0, 0, 0, 0}, -693'593.0},
      {{2000, 2, 29, 0, 0, 0, 0}, 36'585.0},
      {{2400, 2, 29, 0, 0, 0, 0}, 182'682.0},
      {{9999, 12, 31, 0, 0, 0, 0}, 2'958'465.0},
      // Values pinned from the x87 unit under the program's setting; the hardware tests walk
      // every millisecond count against it.
      {{2024, 1, 5, 9, 3, 7, 0}, 0x1.61e0c11baf98dp+15},
      {{9999, 12, 31, 23, 59, 59, 999}, 0x1.69240ffffffe7p+21},
      {{1, 1, 1, 23, 59, 59, 999}, -0x1.52ab3ffffff9dp+19},
  };
  for (const MakeCase& c : cases) {
    EXPECT_EQ(Make(c.In), c.Want) << c.In;
    // The check accepts every field set that the make accepts.
    EXPECT_NO_THROW(Check(c.In)) << c.In;
  }
}

// At 23:59:59.999 the gap to the next day is one millisecond's share, 1/86,400,000 of a day. The
// tolerance is 3% of that share.
TEST(MakeDateSerial, LargestValueLiesJustBelowTheDayAfterTheLastDay) {
  const DateSerial largest = MakeDateSerial(9999, 12, 31, 23, 59, 59, 999);
  EXPECT_LT(largest, 2'958'466.0);
  EXPECT_NEAR(2'958'466.0 - largest, 1.0 / 86'400'000, 0.03 / 86'400'000);
  const DateSerial mostNegative = MakeDateSerial(1, 1, 1, 23, 59, 59, 999);
  // On day -693,593 the fraction is subtracted, so the value lies just above -693,594.
  EXPECT_GT(mostNegative, -693'594.0);
  EXPECT_NEAR(mostNegative + 693'594.0, 1.0 / 86'400'000, 0.03 / 86'400'000);
}

struct ErrorCase {
  Fields In;
  const char* Want;
};

// 1900 and 2100 have no 29 February, and the 65535 rows reach the top of the field type.
TEST(MakeDateSerial, RefusesFieldsOutOfRangeWithTheDateErrorFirst) {
  const char* date = resource_strings::kDateEncodeError;
  const char* time = resource_strings::kTimeEncodeError;
  const ErrorCase cases[] = {
      {{0, 1, 1, 0, 0, 0, 0}, date},
      {{10000, 1, 1, 0, 0, 0, 0}, date},
      {{65535, 1, 1, 0, 0, 0, 0}, date},
      {{2024, 0, 1, 0, 0, 0, 0}, date},
      {{2024, 13, 1, 0, 0, 0, 0}, date},
      {{2024, 65535, 1, 0, 0, 0, 0}, date},
      {{2024, 1, 0, 0, 0, 0, 0}, date},
      {{2024, 1, 32, 0, 0, 0, 0}, date},
      {{2024, 4, 31, 0, 0, 0, 0}, date},
      {{2024, 6, 31, 0, 0, 0, 0}, date},
      {{2024, 9, 31, 0, 0, 0, 0}, date},
      {{2024, 11, 31, 0, 0, 0, 0}, date},
      {{2024, 2, 30, 0, 0, 0, 0}, date},
      {{2023, 2, 29, 0, 0, 0, 0}, date},
      {{1900, 2, 29, 0, 0, 0, 0}, date},
      {{2100, 2, 29, 0, 0, 0, 0}, date},
      {{2024, 1, 5, 24, 0, 0, 0}, time},
      {{2024, 1, 5, 65535, 0, 0, 0}, time},
      {{2024, 1, 5, 0, 60, 0, 0}, time},
      {{2024, 1, 5, 0, 0, 60, 0}, time},
      {{2024, 1, 5, 0, 0, 0, 1000}, time},
      {{2024, 1, 5, 23, 59, 59, 1000}, time},
      {{2000, 2, 29, 24, 0, 0, 0}, time},
      // Wrong in both halves: the date is checked first and the time is never looked at.
      {{0, 1, 1, 24, 0, 0, 0}, date},
      {{1900, 2, 29, 24, 60, 60, 1000}, date},
      {{2024, 13, 1, 0, 0, 0, 1000}, date},
      {{2024, 4, 31, 25, 0, 0, 0}, date},
  };
  for (const ErrorCase& c : cases) {
    // MessageOf returns a note for a wrong exception class or for no exception, so the table shows
    // what happened instead.
    EXPECT_EQ(testing::MessageOf<EConvertError>([&] { Make(c.In); }), c.Want) << c.In;
    // The check that stands in for the making of a stamp not written out raises the same.
    EXPECT_EQ(testing::MessageOf<EConvertError>([&] { Check(c.In); }), c.Want) << c.In;
  }
}

}  // namespace
}  // namespace velmora
