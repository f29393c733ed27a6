#pragma once

#include <string>

namespace velmora {

// Told about what a walk finds, in the order of the walk.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // An entry that is no folder (a symbolic link is one, whatever it points to): its path.
  virtual void Found(const std::string& path) = 0;
  // A folder whose entries could not be read, in the system's own words; the walk goes on.
  virtual void Unreadable(const std::string& folder, const std::string& whyNot) = 0;
};

// The folders of the file system as the batch list takes them in: each folder is read once, its
// entries in byte order of their names, a subfolder walked where its name stands (depth first).
// A symbolic link is never followed, so a walk cannot leave the tree it was given or loop. A
// folder or file met once, by any path, is not visited again for the life of the walker.
class FolderWalker {
 public:
  virtual ~FolderWalker() = default;
  // Walks path when it names a folder itself (not a symbolic link to one) and answers true;
  // answers false, visiting nothing, for anything else.
  virtual bool Walk(const std::string& path, WalkVisitor& visitor) = 0;
};

}  // namespace velmora
