#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "core/datetime/date_serial.h"
#include "core/datetime/day_stamp.h"
#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"
#include "error_message.h"

namespace velmora {

bool operator==(const DateFields& a, const DateFields& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.DayOfWeek == b.DayOfWeek;
}
bool operator==(const TimeFields& a, const TimeFields& b) {
  return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second &&
         a.Millisecond == b.Millisecond;
}
std::ostream& operator<<(std::ostream& out, const DateFields& d) {
  return out << d.Year << '-' << d.Month << '-' << d.Day << " (day of week " << d.DayOfWeek << ')';
}
std::ostream& operator<<(std::ostream& out, const TimeFields& t) {
  return out << t.Hour << ':' << t.Minute << ':' << t.Second << '.' << t.Millisecond;
}

namespace {

constexpr std::uint16_t kSunday = 1, kMonday = 2, kTuesday = 3, kThursday = 5, kFriday = 6,
                        kSaturday = 7;

struct SplitCase {
  DateSerial In;
  DateFields WantDate;
  TimeFields WantTime;
};

TEST(SplitDateSerial, GivesTheFieldsOfKnownValues) {
  const SplitCase cases[] = {
      {0.0, {1899, 12, 30, kSaturday}, {0, 0, 0, 0}},
      {-1.5, {1899, 12, 29, kFriday}, {12, 0, 0, 0}},
      {-1.75, {1899, 12, 29, kFriday}, {18, 0, 0, 0}},
      {1.25, {1899, 12, 31, kSunday}, {6, 0, 0, 0}},
      {2.0, {1900, 1, 1, kMonday}, {0, 0, 0, 0}},
      {61.0, {1900, 3, 1, kThursday}, {0, 0, 0, 0}},
      {25'569.0, {1970, 1, 1, kThursday}, {0, 0, 0, 0}},
      {-109'205.0, {1601, 1, 1, kMonday}, {0, 0, 0, 0}},
      {-693'593.0, {1, 1, 1, kMonday}, {0, 0, 0, 0}},
      {0x1.69240ffffffe7p+21, {9999, 12, 31, kFriday}, {23, 59, 59, 999}},
      {0x1.61e0c11baf98dp+15, {2024, 1, 5, kFriday}, {9, 3, 7, 0}},
      // Between -1 and 0 the size is the time of day on day 0.
      {-0.25, {1899, 12, 30, kSaturday}, {6, 0, 0, 0}},
      {0.25, {1899, 12, 30, kSaturday}, {6, 0, 0, 0}},
      // Products of 42,187.5 and 126,562.5 milliseconds round to the even neighbour.
      {0x1p-11, {1899, 12, 30, kSaturday}, {0, 0, 42, 188}},
      {0x3p-11, {1899, 12, 30, kSaturday}, {0, 2, 6, 562}},
      {-0x1p-11, {1899, 12, 30, kSaturday}, {0, 0, 42, 188}},
      {-0x3p-11, {1899, 12, 30, kSaturday}, {0, 2, 6, 562}},
      {std::numeric_limits<double>::denorm_min(), {1899, 12, 30, kSaturday}, {0, 0, 0, 0}},
      {-0.0, {1899, 12, 30, kSaturday}, {0, 0, 0, 0}},
      // The date half holds up to the end of year 65535, beyond what MakeDateSerial makes.
      {23'242'572.5, {65535, 12, 31, kTuesday}, {12, 0, 0, 0}},
      // Day number 0 and before: no date, the time as usual; the week runs on backward.
      {-693'594.0, {0, 0, 0, kSunday}, {0, 0, 0, 0}},
      {-693'594.5, {0, 0, 0, kSunday}, {12, 0, 0, 0}},
      {-693'595.25, {0, 0, 0, kSaturday}, {6, 0, 0, 0}},
  };
  for (const SplitCase& c : cases) {
    const SplitFields got = SplitDateSerial(c.In);
    EXPECT_EQ(got.Date, c.WantDate) << std::hexfloat << c.In;
    EXPECT_EQ(got.Time, c.WantTime) << std::hexfloat << c.In;
    // Each half depends on the value alone.
    EXPECT_EQ(SplitDateSerialDate(c.In), c.WantDate) << std::hexfloat << c.In;
    EXPECT_EQ(SplitDateSerialTime(c.In), c.WantTime) << std::hexfloat << c.In;
  }
}

TEST(SplitDateSerial, DayOfWeekStaysInRangeBeforeTheFirstDay) {
  for (DateSerial value : {-693'594.0, -693'600.0, -1e6, -1e9}) {
    const DateFields date = SplitDateSerialDate(value);
    EXPECT_EQ(date.Year, 0) << value;
    EXPECT_GE(date.DayOfWeek, 1) << value;
    EXPECT_LE(date.DayOfWeek, 7) << value;
  }
}

TEST(SplitDateSerial, PastYear65535TheMonthStaysInTheTable) {
  // 31 December 65636 is the last day of a leap year whose year field wraps to 100, a common
  // year: the split must stop at December instead of reading past the table.
  const DateFields date = SplitDateSerialDate(23'279'463.0);
  EXPECT_EQ(date.Year, 100);
  EXPECT_EQ(date.Month, 12);
  EXPECT_EQ(date.Day, 32);
}

struct StampCase {
  DateSerial In;
  DayStamp Want;
};

TEST(ToDayStamp, CountsDaysFromTheFirstOfYearOne) {
  const StampCase cases[] = {
      {0.0, {0, 693'594}},
      {-1.5, {43'200'000, 693'593}},
      {1.25, {21'600'000, 693'595}},
      {-0.25, {21'600'000, 693'594}},
      {-693'593.0, {0, 1}},
      {-693'593.5, {43'200'000, 1}},
      {0x1.69240ffffffe7p+21, {86'399'999, 3'652'059}},
      {-693'594.0, {0, 0}},
      // Past the signed 32-bit range the day number wraps as the 32-bit field does.
      {4'294'967'295.5, {43'200'000, 693'593}},
      {-4'294'967'295.0, {0, 693'595}},
  };
  for (const StampCase& c : cases) {
    const DayStamp got = ToDayStamp(c.In);
    EXPECT_EQ(got.MsOfDay, c.Want.MsOfDay) << std::hexfloat << c.In;
    EXPECT_EQ(got.DayNumber, c.Want.DayNumber) << std::hexfloat << c.In;
  }
}

struct FailureCase {
  DateSerial In;
  bool InvalidOp;  // else the integer division error
};

TEST(SplitDateSerial, FailsWhereTheMillisecondCountCannotBeDivided) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const FailureCase cases[] = {
      {kNaN, true},
      {-kNaN, true},
      {std::numeric_limits<double>::signaling_NaN(), true},
      {kInf, true},
      {-kInf, true},
      {1e20, true},
      {-1e20, true},
      {DBL_MAX, true},
      {-DBL_MAX, true},
      // 106,751,991,168 days make 2^63 milliseconds and more; one day less still fits.
      {106'751'991'168.0, true},
      {-106'751'991'168.0, true},
      {106'751'991'167.0, false},
      {-106'751'991'167.0, false},
      {5e9, false},
      {-5e9, false},
      {4'294'967'296.0, false},
      {-4'294'967'296.0, false},
  };
  for (const FailureCase& c : cases) {
    const auto whole = [&] { SplitDateSerial(c.In); };
    const auto date = [&] { SplitDateSerialDate(c.In); };
    const auto time = [&] { SplitDateSerialTime(c.In); };
    if (c.InvalidOp) {
      const std::string want = resource_strings::kInvalidOp;
      EXPECT_EQ(testing::MessageOf<EInvalidOp>(whole), want) << c.In;
      EXPECT_EQ(testing::MessageOf<EInvalidOp>(date), want) << c.In;
      EXPECT_EQ(testing::MessageOf<EInvalidOp>(time), want) << c.In;
    } else {
      const std::string want = resource_strings::kIntDivError;
      EXPECT_EQ(testing::MessageOf<EIntDivError>(whole), want) << c.In;
      EXPECT_EQ(testing::MessageOf<EIntDivError>(date), want) << c.In;
      EXPECT_EQ(testing::MessageOf<EIntDivError>(time), want) << c.In;
    }
  }
}

TEST(SplitDateSerial, LastDayBelowTwoTo32DaysStillSplits) {
  // The quotient 2^32 - 1 still fits the division's 32-bit result.
  EXPECT_NO_THROW(SplitDateSerial(4'294'967'295.75));
  EXPECT_NO_THROW(SplitDateSerial(-4'294'967'295.75));
}

}  // namespace
}  // namespace velmora
