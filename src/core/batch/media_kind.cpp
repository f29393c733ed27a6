#include "core/batch/media_kind.h"

#include <cstddef>

namespace velmora {

namespace {

constexpr std::string_view kVideoExtensions[] = {
    "3g2", "3gp", "avi", "m2ts", "m4v", "mkv", "mov", "mp4", "mpg", "mts", "webm", "wmv",
};

// ASCII only: the C locale's tolower, without asking the locale.
char Lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsVideoExtension(std::string_view extensionPart) {
  if (extensionPart.empty() || extensionPart.front() != '.') {
    return false;
  }
  const std::string_view extension = extensionPart.substr(1);
  for (const std::string_view video : kVideoExtensions) {
    if (EqualIgnoringAsciiCase(extension, video)) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
