#pragma once

#include <optional>
#include <string>

#include "core/ports/file_moving.h"

namespace velmora {

// The ability to copy files and to tell copies apart, which the command's services have: for
// --copy, for duplicates told from collisions, and for the undo of copies and of moves across
// file systems.
class FileCopying {
 public:
  virtual ~FileCopying() = default;
  // Copies existing to target, a new file with the same bytes, stamps, permission bits and
  // extended attributes, named only once its whole content is there, never over an existing
  // file; the source is never changed. An error no later copy gets past either (the target's
  // file system is full) raises an Exception, once the partial copy is gone.
  virtual MoveOutcome Copy(const std::string& existing, const std::string& target) = 0;
  // The size and last-write stamp of the file at path; none when nothing can be read there.
  virtual std::optional<FileIdentity> IdentityOf(const std::string& path) = 0;
  // Removes the file at path while it still has identity: a copy its group could not keep, or
  // one an undo takes back. Refused, changing nothing, when it has changed or is gone.
  virtual MoveOutcome RemoveIfUnchanged(const std::string& path, const FileIdentity& identity) = 0;
  // Whether the files at a and b hold the same bytes (their sizes first); no value when they
  // cannot be compared, whyNot then saying why.
  virtual std::optional<bool> SameContent(const std::string& a, const std::string& b,
                                          std::string& whyNot) = 0;
};

}  // namespace velmora
