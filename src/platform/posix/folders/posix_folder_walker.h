#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

#include "core/ports/folder_walker.h"

namespace velmora::posix {

// The walk over Linux calls: each subfolder is opened relative to the descriptor of its parent
// with O_NOFOLLOW, so neither a symbolic link in the tree nor one swapped in while the walk goes
// can lead it elsewhere. Folders and files are known by device and inode number.
class PosixFolderWalker final : public FolderWalker {
 public:
  bool Walk(const std::string& path, WalkVisitor& visitor) override;

 private:
  // Walks the folder open as descriptor, which this takes over, named path.
  void WalkOpened(int descriptor, const std::string& path, WalkVisitor& visitor);
  // Whether the entry is new, remembering it.
  bool FirstVisit(dev_t device, ino_t inode);

  std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace velmora::posix
