/*
 * Checks LocalStampOf, which turns seconds and nanoseconds since 1970 into local calendar fields:
 * a table of instants in the program's zone, years far outside the C library's range, and a leap
 * second read in a zone that counts leap seconds.
 */
#include "platform/posix/time/local_stamp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "platform/posix/zone_scope.h"

// The program runs with TZ=Europe/Berlin: CET (UTC+1) in winter, CEST (UTC+2) in summer.

namespace velmora::posix {
namespace {

// One instant and the local fields it must give; Name tags each failure through SCOPED_TRACE.
struct StampCase {
  const char* Name;
  std::int64_t Seconds;
  std::uint32_t Nanoseconds;
  LocalStampFields Expected;
};

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Worked rows: -1 s plus 500 ms is 23:59:59.5 UTC on the last day of 1969, which Berlin's UTC+1
// makes 00:59:59.500 on 1 January 1970; 999,999,999 ns keeps millisecond 999 instead of carrying
// into the next second.
const StampCase kCases[] = {
    {"summer keeps summer time", 1719828000, 0, {2024, 7, 1, 12, 0, 0, 0}},
    {"winter keeps standard time", 1705316400, 0, {2024, 1, 15, 12, 0, 0, 0}},
    {"last second before the spring change", 1711846799, 0, {2024, 3, 31, 1, 59, 59, 0}},
    {"first second after the spring change", 1711846800, 0, {2024, 3, 31, 3, 0, 0, 0}},
    {"milliseconds are cut, not rounded", 1705316400, 999'999'999, {2024, 1, 15, 12, 0, 0, 999}},
    {"half a second before 1970 goes toward the past",
     -1,
     500'000'000,
     {1970, 1, 1, 0, 59, 59, 500}},
    {"1601, the first file time", -11644473600, 1'000'000, {1601, 1, 1, 0, 53, 28, 1}},
    {"year 10000", 253402300800, 0, {10000, 1, 1, 1, 0, 0, 0}},
};

TEST(LocalStampOf, FieldsByTheRulesAtTheStampsDate) {
  for (const StampCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const LocalStampFields fields = LocalStampOf(c.Seconds, c.Nanoseconds);
    EXPECT_EQ(fields.Year, c.Expected.Year);
    EXPECT_EQ(fields.Month, c.Expected.Month);
    EXPECT_EQ(fields.Day, c.Expected.Day);
    EXPECT_EQ(fields.Hour, c.Expected.Hour);
    EXPECT_EQ(fields.Minute, c.Expected.Minute);
    EXPECT_EQ(fields.Second, c.Expected.Second);
    EXPECT_EQ(fields.Millisecond, c.Expected.Millisecond);
  }
}

// Far outside any year the C library can give, the year field is expected to pin to the int64
// limit of the same sign.
TEST(LocalStampOf, YearBeyondTheCLibraryIsNoCalendarYear) {
  EXPECT_EQ(LocalStampOf(kMax / 2, 0).Year, kMax);
  EXPECT_EQ(LocalStampOf(kMin / 2, 0).Year, kMin);
}

TEST(LocalStampOf, LeapSecondReadsAsTheSecondBeforeIt) {
  const char* const zone = "right/UTC";
  // Skips where the zone file is absent rather than failing.
  if (::access(("/usr/share/zoneinfo/" + std::string(zone)).c_str(), R_OK) != 0) {
    GTEST_SKIP() << "no time zone " << zone << " that counts leap seconds";
  }
  const testing::ZoneScope scope(zone);
  // 2016-12-31 23:59:60 UTC, the last leap second so far, counted with the leap seconds.
  const LocalStampFields fields = LocalStampOf(1483228826, 250'000'000);
  // The 61st second of the minute has no field of its own: it reads as second 59 and keeps its 250
  // ms.
  EXPECT_EQ(fields.Year, 2016);
  EXPECT_EQ(fields.Hour, 23);
  EXPECT_EQ(fields.Minute, 59);
  EXPECT_EQ(fields.Second, 59);
  EXPECT_EQ(fields.Millisecond, 250);
}

}  // namespace
}  // namespace velmora::posix
