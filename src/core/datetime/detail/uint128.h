#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace velmora::detail {

// An unsigned 128-bit integer made of two 64-bit words. The exact sums and products of the
// date-time arithmetic take up to 102 bits, and not every compiler we build with offers a
// built-in 128-bit type. Only the few operations that arithmetic needs are here.
struct UInt128 {
  std::uint64_t High = 0;
  std::uint64_t Low = 0;

  // Members compare in declaration order, High first, which is numeric order.
  friend constexpr auto operator<=>(const UInt128&, const UInt128&) = default;
};

constexpr UInt128 MakeUInt128(std::uint64_t value) {
  return UInt128{0, value};
}

constexpr bool IsZero(UInt128 x) {
  return x.High == 0 && x.Low == 0;
}

// Number of bits needed to write x: 0 for zero, [1, 128] otherwise.
constexpr int BitWidth(UInt128 x) {
  return static_cast<int>(x.High != 0 ? 64 + std::bit_width(x.High) : std::bit_width(x.Low));
}

// shift in [0, 127]; bits pushed past bit 127 are lost.
constexpr UInt128 ShiftLeft(UInt128 x, int shift) {
  if (shift == 0) return x;
  if (shift >= 64) return UInt128{x.Low << (shift - 64), 0};
  return UInt128{(x.High << shift) | (x.Low >> (64 - shift)), x.Low << shift};
}

// shift in [0, 127].
constexpr UInt128 ShiftRight(UInt128 x, int shift) {
  if (shift == 0) return x;
  if (shift >= 64) return UInt128{0, x.High >> (shift - 64)};
  return UInt128{x.High >> shift, (x.Low >> shift) | (x.High << (64 - shift))};
}

// x mod 2^count, count in [0, 128].
constexpr UInt128 LowBits(UInt128 x, int count) {
  if (count == 0) return UInt128{};
  if (count >= 128) return x;
  if (count >= 64) {
    const std::uint64_t mask = count == 64 ? 0 : (std::uint64_t{1} << (count - 64)) - 1;
    return UInt128{x.High & mask, x.Low};
  }
  return UInt128{0, x.Low & ((std::uint64_t{1} << count) - 1)};
}

// 2^exponent, exponent in [0, 127].
constexpr UInt128 PowerOfTwo(int exponent) {
  return ShiftLeft(MakeUInt128(1), exponent);
}

// The sum wraps modulo 2^128; callers keep their sums far below that.
constexpr UInt128 Add(UInt128 a, UInt128 b) {
  const std::uint64_t low = a.Low + b.Low;
  const std::uint64_t carry = low < a.Low ? 1 : 0;
  return UInt128{a.High + b.High + carry, low};
}

// The full product of a 64-bit and a 32-bit factor, below 2^96.
constexpr UInt128 Multiply(std::uint64_t a, std::uint32_t b) {
  // Each half-product is below 2^64, so neither overflows before the two are joined.
  const std::uint64_t lowProduct = (a & 0xFFFFFFFFu) * b;  // [0, 2^64)
  const std::uint64_t highProduct = (a >> 32) * b;         // [0, 2^64)
  return Add(MakeUInt128(lowProduct), ShiftLeft(MakeUInt128(highProduct), 32));
}

}  // namespace velmora::detail
