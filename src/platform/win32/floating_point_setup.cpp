#include "platform/win32/floating_point_setup.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace velmora::win32 {
namespace {

// The bits of MXCSR that are control (rounding, masks, flush-to-zero, denormals-are-zero), not
// the sticky status flags of earlier results.
constexpr std::uint32_t kSseControlBits = 0xFFC0;

}  // namespace

// The x87 control word is set with fninit and fldcw directly: the C run time's _control87 speaks
// an abstract encoding, and on x86_64 it refuses the precision control this setting needs.
void SetUpFloatingPoint() {
  const std::uint16_t controlWord = kX87ControlWord;
  __asm__ __volatile__("fninit\n\tfldcw %0" : : "m"(controlWord));
#if defined(__x86_64__)
  // Set before any status flag can matter: a set flag under a just-unmasked exception does not
  // raise by itself, but starting clean keeps later reads honest.
  _mm_setcsr(kSseControlStatus);
#endif
}

FloatingPointState CurrentFloatingPointState() {
  FloatingPointState state;
  std::uint16_t controlWord = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(controlWord));
  state.X87ControlWord = controlWord;
#if defined(__x86_64__)
  state.SseControlStatus = _mm_getcsr() & kSseControlBits;
#endif
  return state;
}

}  // namespace velmora::win32
