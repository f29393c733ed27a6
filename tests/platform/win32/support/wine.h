#pragma once

#include <windows.h>

namespace velmora::win32::testing {

// Whether the tests run under Wine, whose file systems keep no birth time: it reports the last
// write as the creation time.
inline bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace velmora::win32::testing
