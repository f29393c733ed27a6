#pragma once

#include <string>

namespace velmora::posix {

// A path the system calls can take as it is. A zero byte would end it early and make the call
// act on another file, so such a path is refused before any call.
inline bool IsCPath(const std::string& path) {
  return path.find('\0') == std::string::npos;
}

}  // namespace velmora::posix
