#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "core/datetime/detail/uint128.h"

namespace velmora::detail {

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "DateSerial values are IEEE 754 binary64 numbers");

// The significand widths of the two formats a date-time result passes through: the x87 unit's
// extended precision, in which every step is computed, and the double it is stored in.
inline constexpr int kExtendedSignificandBits = 64;
inline constexpr int kDoubleSignificandBits = 53;

// A non-negative binary floating-point value, Significand × 2^Exponent. After rounding to n
// bits, Significand lies in [2^(n-1), 2^n), or is 0 for the value zero.
struct BinaryFloat {
  std::uint64_t Significand = 0;
  int Exponent = 0;
};

// (x + tail) / 2^shift rounded to an integer, to nearest, ties to even. tail is 0 when
// !inexactTail and lies strictly between 0 and 1 otherwise. shift in [1, 127].
constexpr UInt128 RoundShiftRight(UInt128 x, int shift, bool inexactTail) {
  const UInt128 kept = ShiftRight(x, shift);
  const UInt128 dropped = LowBits(x, shift);
  const UInt128 half = PowerOfTwo(shift - 1);
  // A tail below one unit of x only decides the rounding when the dropped bits are exactly
  // half: with integer dropped bits, dropped + tail > half <=> dropped >= half when tail > 0.
  const bool above = dropped > half || (dropped == half && inexactTail);
  const bool tie = dropped == half && !inexactTail;
  const bool roundUp = above || (tie && (kept.Low & 1) != 0);
  return roundUp ? Add(kept, MakeUInt128(1)) : kept;
}

// Rounds (magnitude + tail) × 2^exponent to `bits` significant bits, to nearest, ties to even;
// tail as for RoundShiftRight. bits in [1, 64]. When magnitude has `bits` bits or fewer, tail
// must be zero, since the unknown bits of the tail would then decide the rounding.
constexpr BinaryFloat RoundToBits(UInt128 magnitude, int exponent, bool inexactTail, int bits) {
  const int width = BitWidth(magnitude);  // [0, 128]
  if (width == 0) return BinaryFloat{};
  if (width <= bits) {
    const int up = bits - width;  // [0, 63]
    return BinaryFloat{ShiftLeft(magnitude, up).Low, exponent - up};
  }
  const int shift = width - bits;                                          // [1, 127]
  const UInt128 rounded = RoundShiftRight(magnitude, shift, inexactTail);  // [2^(bits-1), 2^bits]
  if (BitWidth(rounded) > bits) {
    // The carry ran through every kept bit: the result is the next power of two.
    return BinaryFloat{std::uint64_t{1} << (bits - 1), exponent + shift + 1};
  }
  return BinaryFloat{rounded.Low, exponent + shift};
}

// The rounding that storing an extended-precision result as a double performs, to nearest, ties
// to even. Results of the date-time arithmetic lie in the normal range of a double, which is all
// this handles; zero gives a zero of the given sign.
constexpr double StoreAsDouble(BinaryFloat extended, bool negative) {
  const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
  const BinaryFloat rounded = RoundToBits(MakeUInt128(extended.Significand), extended.Exponent,
                                          false, kDoubleSignificandBits);
  if (rounded.Significand == 0) return std::bit_cast<double>(sign);
  constexpr int kExponentBias = 1023;
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
  // The significand's leading bit stands for 2^(Exponent + 52); the stored field drops it.
  const int biased = rounded.Exponent + 52 + kExponentBias;  // [1, 2046] in the normal range
  return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) |
                               (rounded.Significand & kFractionMask));
}

// A finite double split exactly into its sign and magnitude.
struct DecomposedDouble {
  bool Negative = false;
  BinaryFloat Magnitude;  // subnormals have fewer than 53 significant bits
};

constexpr bool IsFinite(double value) {
  constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
  return (std::bit_cast<std::uint64_t>(value) & kExponentMask) != kExponentMask;
}

// value must be finite.
constexpr DecomposedDouble Decompose(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);  // [0, 2046]
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return DecomposedDouble{negative, BinaryFloat{fraction, -1074}};
  return DecomposedDouble{negative,
                          BinaryFloat{fraction | (std::uint64_t{1} << 52), biased - 1075}};
}

}  // namespace velmora::detail
