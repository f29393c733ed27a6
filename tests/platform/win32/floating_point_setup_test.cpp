#include "platform/win32/floating_point_setup.h"

#include <float.h>
#include <gtest/gtest.h>

#include "x87_reference.h"

namespace velmora::win32 {
namespace {

class FloatingPointSetupTest : public ::testing::Test {
 protected:
  // Leave the test program's own setting behind as it was found.
  void TearDown() override { _fpreset(); }
};

// The core's checks against the x87 unit run under the setting the program gives it at start.
#if VELMORA_HAS_X87_REFERENCE
static_assert(velmora::testing::kProgramControlWord == kX87ControlWord);
#endif

TEST_F(FloatingPointSetupTest, GivesTheControlWordOf0x1332) {
  SetUpFloatingPoint();
  const FloatingPointState state = CurrentFloatingPointState();
  // Bit 6 of the x87 control word is reserved and reads back as 1 whatever was loaded.
  EXPECT_EQ(state.X87ControlWord & ~0x40, 0x1332);
#if defined(__x86_64__)
  EXPECT_EQ(state.SseControlStatus, 0x1900u);
#endif
}

// The point of the setting: x87 results keep a 64-bit significand, where the Windows default
// rounds them to the 53 bits of a double.
TEST_F(FloatingPointSetupTest, X87ResultsKeepA64BitSignificand) {
  SetUpFloatingPoint();
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-60L;
  const long double sum = one + tiny;
  EXPECT_NE(sum, 1.0L);

  const unsigned short doublePrecision = 0x127F;  // 53-bit significand, every exception masked
  __asm__ __volatile__("fldcw %0" : : "m"(doublePrecision));
  const long double rounded = one + tiny;
  EXPECT_EQ(rounded, 1.0L);
}

}  // namespace
}  // namespace velmora::win32
