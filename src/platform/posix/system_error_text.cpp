#include "platform/posix/system_error_text.h"

#include <array>
#include <cstring>

namespace velmora::posix {

std::string SystemErrorText(int errorNumber) {
  // The GNU strerror_r returns its text, in the buffer or in static storage; unlike strerror it
  // is safe beside other threads.
  std::array<char, 256> buffer{};
  return ::strerror_r(errorNumber, buffer.data(), buffer.size());
}

}  // namespace velmora::posix
