#pragma once

#include <cstdint>
#include <optional>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/detail/binary_float.h"
#include "core/datetime/detail/uint128.h"

// The floating-point steps of MakeDateSerial and SplitDateSerial as the x87 unit performs them
// with a 64-bit significand and rounding to nearest, ties to even, followed by the store to a
// double (or to a 64-bit integer). Each is computed exactly with integers, so the resulting bits
// do not depend on the compiler, the CPU or the thread's floating-point setting.
namespace velmora::detail {

static_assert(kMsPerDay < (1 << 27), "the long division keeps remainder * 2^32 below 2^64");

// Quotient bits the fraction's long division produces: ms / 86,400,000 >= 2^-27 for every
// non-zero count, so 96 bits leave at least 6 bits below the 64 that are kept, enough for the
// rounding to see its half-way bit, with the remainder as the sticky tail.
inline constexpr int kFractionQuotientBits = 96;

// The time fraction msOfDay / 86,400,000, rounded to 64 bits and then to 53 bits.
// msOfDay in [0, 86'399'999]; the result lies in [0, 1).
constexpr double DayFraction(std::uint32_t msOfDay) {
  constexpr auto kDivisor = static_cast<std::uint64_t>(kMsPerDay);
  UInt128 quotient;                   // floor(msOfDay * 2^(32k) / kDivisor) after k rounds
  std::uint64_t remainder = msOfDay;  // [0, kDivisor)
  for (int round = 0; round < kFractionQuotientBits / 32; ++round) {
    const std::uint64_t widened = remainder << 32;  // [0, 2^59)
    quotient = Add(ShiftLeft(quotient, 32), MakeUInt128(widened / kDivisor));
    remainder = widened % kDivisor;
  }
  const BinaryFloat extended =
      RoundToBits(quotient, -kFractionQuotientBits, remainder != 0, kExtendedSignificandBits);
  return StoreAsDouble(extended, false);
}

// The join of a day count and a time fraction: dayCount + fraction for day 0 and later,
// dayCount - fraction before, rounded to 64 bits and then to 53 bits.
// dayCount in (-2^22, 2^22); fraction 0 or in [2^-27, 1), as DayFraction makes it.
constexpr double JoinDayAndFraction(std::int32_t dayCount, double fraction) {
  // Both branches have the size |dayCount| + fraction; only the sign differs, and rounding to
  // nearest is symmetric, so the magnitude is summed once.
  const bool negative = dayCount < 0;
  const std::uint64_t days =
      negative ? 0 - static_cast<std::uint64_t>(dayCount) : static_cast<std::uint64_t>(dayCount);
  const BinaryFloat part = Decompose(fraction).Magnitude;  // Exponent in [-79, -53] if non-zero
  if (part.Significand == 0) return static_cast<double>(dayCount);
  // The exact sum, in units of the fraction's lowest bit: below 2^22 * 2^79 + 2^53 < 2^102.
  const UInt128 sum =
      Add(ShiftLeft(MakeUInt128(days), -part.Exponent), MakeUInt128(part.Significand));
  const BinaryFloat extended = RoundToBits(sum, part.Exponent, false, kExtendedSignificandBits);
  return StoreAsDouble(extended, negative);
}

// The split's product value * 86,400,000, rounded to 64 bits. value must be finite. Neither
// underflow nor overflow can occur: the extended format's exponent range holds every product.
struct ExtendedProduct {
  bool Negative = false;
  BinaryFloat Magnitude;
};

constexpr ExtendedProduct MillisecondProduct(double value) {
  const DecomposedDouble parts = Decompose(value);
  // The exact product of a significand below 2^53 and a factor below 2^27: below 2^80.
  const UInt128 exact =
      Multiply(parts.Magnitude.Significand, static_cast<std::uint32_t>(kMsPerDay));
  return ExtendedProduct{parts.Negative, RoundToBits(exact, parts.Magnitude.Exponent, false,
                                                     kExtendedSignificandBits)};
}

// The store of an extended value to a signed 64-bit integer, rounding to nearest, ties to even.
// Empty where the store raises invalid operation: the rounded value does not fit.
constexpr std::optional<std::int64_t> RoundToInt64(ExtendedProduct product) {
  constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;
  const BinaryFloat& m = product.Magnitude;
  std::uint64_t size = 0;  // |rounded value|, [0, 2^63] when it fits
  if (m.Significand == 0) {
    size = 0;
  } else if (m.Exponent >= 0) {
    // A rounded significand is at least 2^63, so the size is 2^63 or more: only -2^63 fits.
    if (m.Exponent > 0 || m.Significand != kTwoTo63) return std::nullopt;
    size = kTwoTo63;
  } else if (m.Exponent < -64) {
    size = 0;  // below 2^64 * 2^-65 = 0.5
  } else {
    // shift in [1, 64]; the result is at most 2^63 (for Significand 2^64 - 1 and shift 1).
    size = RoundShiftRight(MakeUInt128(m.Significand), -m.Exponent, false).Low;
  }
  if (product.Negative) {
    if (size > kTwoTo63) return std::nullopt;
    return static_cast<std::int64_t>(0 - size);  // two's complement; 2^63 gives INT64_MIN
  }
  if (size >= kTwoTo63) return std::nullopt;
  return static_cast<std::int64_t>(size);
}

// The millisecond count the split starts from. Empty for NaN, infinities and counts that
// do not fit a signed 64-bit integer, the cases in which the store raises invalid operation.
constexpr std::optional<std::int64_t> MillisecondCount(double value) {
  if (!IsFinite(value)) return std::nullopt;
  return RoundToInt64(MillisecondProduct(value));
}

}  // namespace velmora::detail
