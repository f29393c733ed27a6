#include "framework/application_title.h"

#include <windows.h>

#include "core/path/path_split.h"

namespace velmora::win32 {

std::string ApplicationTitleFromPath(std::string path, const SystemLocale& locale) {
  const std::size_t separator = LastDelimiter(path, "\\", locale);
  std::string title = path.substr(separator);
  const std::size_t period = title.find('.');
  if (period != std::string::npos) {
    title.resize(period);
  }
  if (!title.empty()) {
    // CharNextA steps over the first character, one byte or two; CharLowerA lower-cases the
    // rest in place by the system's rules.
    char* rest = CharNextA(title.data());
    CharLowerA(rest);
  }
  return title;
}

std::string RunningApplicationTitle(const SystemLocale& locale) {
  char path[256] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  OemToCharA(path, path);
  return ApplicationTitleFromPath(path, locale);
}

}  // namespace velmora::win32
