/*
 * Tests the integer emulation of extended-precision steps: the day fraction, its join to a day
 * count, the product by the milliseconds of a day, and the rounding of that product to a 64-bit
 * count. A 96-bit long division gives a second, independent reference for the fraction, and tables
 * pin ties to even and the refusal of counts that do not fit. Where an x87 unit is available, a
 * control-word scope sets its precision and exceptions, and each emulated step is compared bit for
 * bit with the hardware's. Elsewhere the hardware tests keep their names and are skipped.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/detail/binary_float.h"
#include "core/datetime/detail/extended_arithmetic.h"
#include "core/datetime/detail/uint128.h"
#include "x87_reference.h"

namespace velmora {
namespace {

// The number of millisecond counts in one day, used both as the walk's bound and as the upper end
// of the random sample.
constexpr std::uint32_t kCountsPerDay = kMsPerDay;

// The float nearest to ms / 86,400,000, by a single rounding of the exact quotient.
double CorrectlyRoundedFraction(std::uint32_t ms) {
  // ms * 2^96 / 86,400,000 by long division, then one rounding to 53 bits with the remainder as
  // the sticky tail.
  detail::UInt128 quotient;
  // The remainder stays below kMsPerDay, which is under 2^27, so shifting it left by 32 bits
  // cannot overflow 64 bits, and each quotient digit fits in 32 bits. Callers pass ms below one
  // day.
  std::uint64_t remainder = ms;
  // Three 32-bit digits make 96 bits of quotient. For ms = 43,200,000 the first digit is 2^31 with
  // remainder 0, so the quotient is 2^95, and 2^95 * 2^-96 = 0.5.
  for (int round = 0; round < 3; ++round) {
    const std::uint64_t widened = remainder << 32;
    quotient =
        detail::Add(detail::ShiftLeft(quotient, 32), detail::MakeUInt128(widened / kMsPerDay));
    remainder = widened % kMsPerDay;
  }
  // Scaled by 2^-96, the quotient is the truncated exact value. A nonzero remainder means the true
  // value lies strictly above it, so a value that looks like a tie must round up.
  const detail::BinaryFloat nearest =
      detail::RoundToBits(quotient, -96, remainder != 0, detail::kDoubleSignificandBits);
  return detail::StoreAsDouble(nearest, false);
}

// The stored fractions differ from the nearest floats at exactly 22,517 counts, the first being
// 43,039, and never by more than one unit.
TEST(DayFraction, DiffersFromTheCorrectlyRoundedQuotientAt22517Counts) {
  // Where double division is correctly rounded it is a second, independent reference.
  constexpr bool kDivisionIsCorrectlyRounded = FLT_EVAL_METHOD == 0;
  volatile double divisor = kMsPerDay;  // kept out of reach of constant folding
  const double day = divisor;
  std::uint32_t differing = 0, first = 0, fartherThanOneUnit = 0, referencesDisagree = 0;
  for (std::uint32_t ms = 0; ms < kCountsPerDay; ++ms) {
    const double stored = detail::DayFraction(ms);
    const double nearest = CorrectlyRoundedFraction(ms);
    // When division may be done in wider precision, this comparison is skipped and
    // referencesDisagree stays 0.
    if (kDivisionIsCorrectlyRounded && nearest != static_cast<double>(ms) / day) {
      ++referencesDisagree;
    }
    if (stored != nearest) {
      if (differing == 0) first = ms;
      ++differing;
      // One step from the nearest float toward the stored value must land on the stored value.
      // Otherwise the two are more than one unit apart.
      if (std::nextafter(nearest, stored) != stored) ++fartherThanOneUnit;
    }
  }
  EXPECT_EQ(referencesDisagree, 0u);
  EXPECT_EQ(differing, 22'517u);
  EXPECT_EQ(first, 43'039u);
  EXPECT_EQ(fartherThanOneUnit, 0u);
  // 00:00:43.039 is stored one unit in the last place below the nearest float.
  EXPECT_EQ(detail::DayFraction(43'039), std::nextafter(CorrectlyRoundedFraction(43'039), 0.0));
}

// Each want is a whole or a power-of-two fraction, exact in binary, so any correct rounding gives
// it: 675,000 / 86,400,000 = 1/128.
TEST(DayFraction, WholeAndSimpleFractionsAreExact) {
  const struct {
    std::uint32_t Ms;
    double Want;
  } cases[] = {
      {0, 0.0},           {43'200'000, 0.5},   {21'600'000, 0.25},
      {64'800'000, 0.75}, {10'800'000, 0.125}, {675'000, 0x1p-7},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::DayFraction(c.Ms), c.Want) << c.Ms;
}

struct CountCase {
  double In;
  // An empty Want means the count is refused.
  std::optional<std::int64_t> Want;
};

// The ties come from 2^-11 * 86,400,000 = 42,187.5, which rounds to the even 42,188, while
// 126,562.5 rounds down to 126,562. Then 106,751,991,167 days give 9,223,372,036,828,800,000 ms,
// below 2^63, and one day more passes it.
TEST(MillisecondCount, RoundsTheProductToNearestEvenAndRefusesWhatDoesNotFit) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const CountCase cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.0, 86'400'000},
      {-1.5, -129'600'000},
      {0x1p-11, 42'188},    // 42,187.5
      {0x3p-11, 126'562},   // 126,562.5
      {-0x1p-11, -42'188},  // -42,187.5
      {0x5p-11, 210'938},   // 210,937.5
      {std::numeric_limits<double>::denorm_min(), 0},
      {1e-9, 0},  // 0.0864
      {5e-9, 0},  // 0.432
      {6e-9, 1},  // 0.5184
      {106'751'991'167.0, 9'223'372'036'828'800'000},
      {-106'751'991'167.0, -9'223'372'036'828'800'000},
      {106'751'991'168.0, std::nullopt},
      {-106'751'991'168.0, std::nullopt},
      {1e300, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const CountCase& c : cases) {
    // Hexfloat output shows the failing input exactly.
    EXPECT_EQ(detail::MillisecondCount(c.In), c.Want) << std::hexfloat << c.In;
  }
}

TEST(RoundToInt64, TakesMinusTwoTo63AsTheOneSizeOf2To63ThatFits) {
  // A BinaryFloat {significand, exponent} stands for significand * 2^exponent, here 2^63 * 2^0.
  const detail::BinaryFloat twoTo63{std::uint64_t{1} << 63, 0};
  // -2^63 is the int64 minimum, while +2^63 is one past the maximum.
  EXPECT_EQ(detail::RoundToInt64({true, twoTo63}), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(detail::RoundToInt64({false, twoTo63}), std::nullopt);
  // 2^63 - 0.5 is a tie between 2^63 - 1 and 2^63; the even one does not fit.
  const detail::BinaryFloat justBelow{~std::uint64_t{0}, -1};
  EXPECT_EQ(detail::RoundToInt64({false, justBelow}), std::nullopt);
  // On the negative side the tie rounds to -2^63, which fits.
  EXPECT_EQ(detail::RoundToInt64({true, justBelow}), std::numeric_limits<std::int64_t>::min());
  // Exactly one half below one: 2^63 * 2^-64.
  EXPECT_EQ(detail::RoundToInt64({false, {std::uint64_t{1} << 63, -64}}), 0);
  // One unit above the half, (2^63 + 1) * 2^-64, rounds up to 1.
  EXPECT_EQ(detail::RoundToInt64({false, {(std::uint64_t{1} << 63) + 1, -64}}), 1);
  // (2^64 - 1) * 2^-65 lies just below one half and rounds to 0.
  EXPECT_EQ(detail::RoundToInt64({false, {~std::uint64_t{0}, -65}}), 0);
}

#if VELMORA_HAS_X87_REFERENCE

using testing::X87ControlScope;

// An x87 extended value as the emulation's sign and magnitude, for exact comparison.
long double ToLongDouble(const detail::ExtendedProduct& product) {
  // The 64-bit significand fits the x87 long double exactly, so ldexp loses nothing and the
  // comparison is exact.
  const long double size = std::ldexp(static_cast<long double>(product.Magnitude.Significand),
                                      product.Magnitude.Exponent);
  return product.Negative ? -size : size;
}

// Day counts from every part of the range, with the first and last days and day 0 around.
std::vector<std::int32_t> SampleDayCounts() {
  // A stride of 97 from 1 January of year 1 to 31 December 9999 gives about 37,650 days. With 40
  // millisecond counts that makes about 1.5 million checks, enough to pass the check for more than
  // 1,000,000.
  std::vector<std::int32_t> days;
  for (std::int32_t day = -693'593; day <= 2'958'465; day += 97) days.push_back(day);
  for (std::int32_t day :
       {-693'593, -693'592, -109'205, -2, -1, 0, 1, 2, 25'569, 2'958'464, 2'958'465}) {
    days.push_back(day);
  }
  return days;
}

std::vector<std::uint32_t> SampleMsCounts() {
  std::vector<std::uint32_t> counts = {0,          1,          999,        43'039,
                                       43'200'000, 21'600'000, 86'399'998, 86'399'999};
  // A fixed seed keeps the sample the same on every run.
  std::mt19937 random(20240105);
  std::uniform_int_distribution<std::uint32_t> anyCount(0, kCountsPerDay - 1);
  while (counts.size() < 40) counts.push_back(anyCount(random));
  return counts;
}

TEST(X87Reference, JoinAndProductMatchTheHardwareOnSampledDays) {
  const std::vector<std::int32_t> days = SampleDayCounts();
  const std::vector<std::uint32_t> counts = SampleMsCounts();
  std::uint64_t joinMismatches = 0, productMismatches = 0, storeMismatches = 0, checked = 0;
  {
    // The scope ends at the closing brace, so the control word is restored before reporting and
    // the expectations.
    X87ControlScope scope(testing::kProgramControlWord);
    for (std::int32_t day : days) {
      for (std::uint32_t ms : counts) {
        const double fraction = detail::DayFraction(ms);
        const double joined = detail::JoinDayAndFraction(day, fraction);
        if (std::bit_cast<std::uint64_t>(joined) !=
            std::bit_cast<std::uint64_t>(testing::X87Join(day, fraction))) {
          ++joinMismatches;
        }
        const long double product = testing::X87MillisecondProduct(joined);
        if (ToLongDouble(detail::MillisecondProduct(joined)) != product) ++productMismatches;
        // The hardware's count is the fistp store of its own extended product, so this checks the
        // rounding of the product as well as the product itself.
        if (detail::MillisecondCount(joined) != testing::X87StoreInt64(product).Value) {
          ++storeMismatches;
        }
        ++checked;
      }
    }
  }
  testing::ReportComparedValues("joins and products on sampled days", checked);
  EXPECT_GT(checked, 1'000'000u);
  EXPECT_EQ(joinMismatches, 0u);
  EXPECT_EQ(productMismatches, 0u);
  EXPECT_EQ(storeMismatches, 0u);
}

// The whole split product path over doubles of every size, and the edge where the millisecond
// count stops fitting a 64-bit integer, against the hardware's invalid-operation flag.
TEST(X87Reference, MillisecondCountMatchesTheHardwareOverEveryExponent) {
  std::vector<double> values;
  std::mt19937_64 random(65535);
  while (values.size() < 400'000) {
    // Random bit patterns give doubles of every exponent and both signs. Infinities and NaNs are
    // left out.
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  // Around the largest sizes that still fit, both signs, and around the ties of the split.
  for (double edge : {0x1p63 / kMsPerDay, -0x1p63 / kMsPerDay, 0x1p-11, 0x3p-11}) {
    double up = edge, down = edge;
    for (int step = 0; step < 5'000; ++step) {
      values.push_back(up);
      values.push_back(down);
      up = std::nextafter(up, HUGE_VAL);
      down = std::nextafter(down, -HUGE_VAL);
    }
  }
  std::uint64_t productMismatches = 0, countMismatches = 0, refused = 0;
  {
    // With every exception masked, a store that does not fit sets the invalid flag instead of
    // trapping.
    X87ControlScope scope(testing::kMaskedControlWord);
    for (double value : values) {
      const long double product = testing::X87MillisecondProduct(value);
      if (ToLongDouble(detail::MillisecondProduct(value)) != product) ++productMismatches;
      const testing::X87IntegerStore store = testing::X87StoreInt64(product);
      const std::optional<std::int64_t> count = detail::MillisecondCount(value);
      // Where the hardware flags invalid, MillisecondCount must refuse. Elsewhere both counts must
      // be equal.
      if (store.Invalid ? count.has_value() : count != store.Value) ++countMismatches;
      if (store.Invalid) ++refused;
    }
  }
  testing::ReportComparedValues("millisecond counts over every exponent", values.size());
  EXPECT_EQ(productMismatches, 0u);
  EXPECT_EQ(countMismatches, 0u);
  // This shows the walk really reached counts that do not fit.
  EXPECT_GT(refused, 1'000u);
}

#else

// The skipped tests keep the same names, so the test list is the same on every target.
TEST(X87Reference, JoinAndProductMatchTheHardwareOnSampledDays) {
  GTEST_SKIP() << "no x87 extended long double on this target";
}

TEST(X87Reference, MillisecondCountMatchesTheHardwareOverEveryExponent) {
  GTEST_SKIP() << "no x87 extended long double on this target";
}

#endif

}  // namespace
}  // namespace velmora
