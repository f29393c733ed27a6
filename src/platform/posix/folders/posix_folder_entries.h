#pragma once

#include <string>
#include <vector>

#include "core/ports/folder_entries.h"

namespace velmora::posix {

// The folders' names over readdir: the file type comes with each entry where the file system
// gives it, so a listing costs no system call per name.
class PosixFolderEntries final : public ListedFolderEntries {
 protected:
  void ReadFolder(const std::string& folder, const ExtensionList& extensions,
                  std::vector<std::string>& names) override;
};

}  // namespace velmora::posix
