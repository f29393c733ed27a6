#include "app/qt/program_file.h"

#include <unistd.h>

#include <vector>

namespace velmora {

std::string ProgramFilePath(const char* fallback) {
  // readlink gives no length up front and cuts silently, so grow until the path fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return fallback != nullptr ? std::string(fallback) : std::string();
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace velmora
