#pragma once

#include <cstdint>

namespace velmora::win32 {

// The x87 control word the program runs under: 64-bit significand, rounding to nearest (ties to
// even), invalid operation, division by zero and overflow raising, denormal operands, underflow
// and inexact results passing silently.
inline constexpr std::uint16_t kX87ControlWord = 0x1332;

// The same choice for the SSE unit, which carries double arithmetic on x86_64: it has no
// precision control (a double there always has its 53-bit significand), so only the rounding
// (to nearest) and the exception masks (denormal, underflow, inexact masked) carry over.
inline constexpr std::uint32_t kSseControlStatus = 0x1900;

// Resets the floating-point unit and gives it the program's setting; on x86_64 also the SSE
// state. Run once at start, on the user-interface thread, before anything computes.
void SetUpFloatingPoint();

struct FloatingPointState {
  std::uint16_t X87ControlWord = 0;
  std::uint32_t SseControlStatus = 0;  // only the control bits; 0 on a build that leaves SSE alone
};

// The calling thread's current setting, as the checks of the start-up read it back.
FloatingPointState CurrentFloatingPointState();

}  // namespace velmora::win32
