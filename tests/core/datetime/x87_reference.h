#pragma once

// The x87 unit itself, as a reference for the integer emulation of its extended-precision steps.
// Available where long double is the x87 extended format and the compiler takes GNU inline
// assembly; elsewhere VELMORA_HAS_X87_REFERENCE is 0 and the tests that need it skip.

#include <cfloat>
#include <cstdint>
#include <iostream>

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__) && LDBL_MANT_DIG == 64
#define VELMORA_HAS_X87_REFERENCE 1
#else
#define VELMORA_HAS_X87_REFERENCE 0
#endif

#if VELMORA_HAS_X87_REFERENCE

namespace velmora::testing {

// The program's floating-point setting: 64-bit significand, round to nearest (ties to even);
// invalid operation, division by zero and overflow unmasked.
inline constexpr std::uint16_t kProgramControlWord = 0x1332;
// The same precision and rounding with every exception masked, for probing invalid operations.
inline constexpr std::uint16_t kMaskedControlWord = 0x133F;

// Sets the x87 control word for its lifetime. The default precision differs between platforms
// (mingw runs with a 53-bit significand), so the reference never relies on it.
class X87ControlScope {
 public:
  explicit X87ControlScope(std::uint16_t controlWord) {
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_));
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldcw %0" : : "m"(controlWord));
  }
  ~X87ControlScope() {
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldcw %0" : : "m"(saved_));
  }
  X87ControlScope(const X87ControlScope&) = delete;
  X87ControlScope& operator=(const X87ControlScope&) = delete;

 private:
  std::uint16_t saved_ = 0;
};

// The volatile stores make each rounding happen where it is written: to the 64-bit significand
// when the extended result is stored, to 53 bits when it is stored as a double.
inline double X87DayFraction(std::uint32_t msOfDay) {
  volatile long double quotient = static_cast<long double>(msOfDay) / 86'400'000.0L;
  volatile double stored = static_cast<double>(quotient);
  return stored;
}

inline double X87Join(std::int32_t dayCount, double fraction) {
  const long double day = dayCount;
  volatile long double joined = dayCount >= 0 ? day + static_cast<long double>(fraction)
                                              : day - static_cast<long double>(fraction);
  volatile double stored = static_cast<double>(joined);
  return stored;
}

inline long double X87MillisecondProduct(double value) {
  volatile long double product = static_cast<long double>(value) * 86'400'000.0L;
  return product;
}

// The store to a 64-bit integer under the current rounding, with the invalid-operation flag it
// raised (run under kMaskedControlWord when the value may not fit).
struct X87IntegerStore {
  std::int64_t Value = 0;
  bool Invalid = false;
};

inline X87IntegerStore X87StoreInt64(long double value) {
  std::int64_t result = 0;
  std::uint16_t status = 0;
  __asm__ __volatile__("fnclex");
  __asm__ __volatile__("fistpll %0" : "=m"(result) : "t"(value) : "st");
  __asm__ __volatile__("fnstsw %0" : "=m"(status));
  return X87IntegerStore{result, (status & 1) != 0};
}

// One line in the test's output for each walk against the hardware, so that a run's log tells
// how much of the emulation the unit has seen on that target.
inline void ReportComparedValues(const char* walk, std::uint64_t count) {
  std::cout << "x87 unit: " << count << " values compared (" << walk << ")\n";
}

}  // namespace velmora::testing

#endif
