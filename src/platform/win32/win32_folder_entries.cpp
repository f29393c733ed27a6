#include "platform/win32/win32_folder_entries.h"

#include <windows.h>

namespace velmora::win32 {

void Win32FolderEntries::ReadFolder(const std::string& folder, const ExtensionList& extensions,
                                    std::vector<std::string>& names) {
  // A folder part ends in its delimiter, or is empty for the current folder.
  const std::string pattern = folder + "*";
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  const ExtensionFilter filter(extensions);
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
        filter.Passes(found.cFileName)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
}

}  // namespace velmora::win32
