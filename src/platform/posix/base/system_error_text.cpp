#include "platform/posix/base/system_error_text.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace velmora::posix {

std::string SystemErrorText(int errorNumber) {
  // The GNU strerror_r returns its text, in the buffer or in static storage; unlike strerror it
  // is safe beside other threads.
  std::array<char, 256> buffer{};
  return ::strerror_r(errorNumber, buffer.data(), buffer.size());
}

std::string NotRegularFileText(mode_t mode) {
  return S_ISDIR(mode) ? SystemErrorText(EISDIR) : std::string("not a regular file");
}

}  // namespace velmora::posix
