#include "core/watch/never_taken_name.h"

#include <algorithm>
#include <array>

namespace velmora::watch {

namespace {

constexpr std::array<std::string_view, 5> kCopierEndings = {".part", ".crdownload", ".tmp",
                                                            ".!sync", ".velmora-partial"};

char Lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool EndsWithInAnyCase(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) {
    return false;
  }
  const std::string_view end = name.substr(name.size() - ending.size());
  return std::equal(ending.begin(), ending.end(), end.begin(),
                    [](char want, char got) { return want == Lower(got); });
}

}  // namespace

bool IsNeverTaken(std::string_view name) {
  // Hidden names cover Syncthing's .syncthing.*, the partial copies and the sources that
  // stand aside while their group leaves its disk.
  if (name.empty() || name.front() == '.' || name.substr(0, 2) == "~$") {
    return true;
  }
  return std::any_of(kCopierEndings.begin(), kCopierEndings.end(),
                     [name](std::string_view ending) { return EndsWithInAnyCase(name, ending); });
}

}  // namespace velmora::watch
