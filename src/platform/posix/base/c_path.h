#pragma once

#include <string>
#include <string_view>

namespace velmora::posix {

// A path the system calls can take as it is. A zero byte would end it early and make the call
// act on another file, so such a path is refused before any call.
inline bool IsCPath(const std::string& path) {
  return path.find('\0') == std::string::npos;
}

// The folder that holds path, as the calls take it: "." for a bare name, "/" for a name at the
// root, else what stands before its last slash ("a" for "a/b").
inline std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

}  // namespace velmora::posix
