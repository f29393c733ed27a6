#pragma once

#include <string>
#include <vector>

#include "core/ports/folder_entries.h"

namespace velmora::win32 {

// The folders' names over FindFirstFileA and FindNextFileA.
class Win32FolderEntries final : public ListedFolderEntries {
 protected:
  void ReadFolder(const std::string& folder, const ExtensionList& extensions,
                  std::vector<std::string>& names) override;
};

}  // namespace velmora::win32
