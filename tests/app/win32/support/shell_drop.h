#pragma once

#include <windows.h>
// windows.h comes first: shellapi.h and shlobj.h build on it.
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmora::win32::testing {

// An HDROP as the shell builds one: a DROPFILES header, then each path as ANSI bytes with its
// zero byte, then one more zero byte. The receiver releases it with DragFinish.
inline HDROP MakeShellDrop(const std::vector<std::string>& paths, POINT point = {10, 10}) {
  std::size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& path : paths) size += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->pt = point;
  header->fNC = FALSE;
  header->fWide = FALSE;
  char* at = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
  for (const std::string& path : paths) {
    std::memcpy(at, path.c_str(), path.size() + 1);
    at += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

}  // namespace velmora::win32::testing
