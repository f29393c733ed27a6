#pragma once

#include <string>

#include "core/ports/file_moving.h"

namespace velmora {

// What stands at a path: for the folders a new name leads into.
enum class PathKind { Missing, Folder, Other };

// The ability to make the folders a new name leads into and to remove them again, which the
// command's services have.
class FolderMaking {
 public:
  virtual ~FolderMaking() = default;
  // Makes the folder path, whose parent folder exists, with the mode the system gives a new
  // folder. TargetExists when something stands there already.
  virtual MoveOutcome MakeFolder(const std::string& path) = 0;
  // Removes the folder at path when it holds nothing; true when it is gone.
  virtual bool RemoveFolderIfEmpty(const std::string& path) = 0;
  virtual PathKind KindOf(const std::string& path) = 0;
};

}  // namespace velmora
