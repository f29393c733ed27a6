#pragma once

#include <string>
#include <vector>

#include "core/watch/file_look.h"
#include "core/watch/watch_time.h"

namespace velmora::watch {

// An entry of a folder as its listing gives it.
struct ListedEntry {
  std::string Name;
  FileLook::Kind Kind = FileLook::Kind::Missing;
};

// The looks a watch takes at the file system, and its clocks.
class FolderLooks {
 public:
  virtual ~FolderLooks() = default;
  virtual Moment Now() = 0;
  virtual WallTime WallNow() = 0;
  // The file at path, as itself (a symbolic link is not followed).
  virtual FileLook Look(const std::string& path) = 0;
  // The entries of the folder at path, "." and ".." left out, in any order; false, with whyNot
  // in the system's words, when it cannot be read.
  virtual bool List(const std::string& folder, std::vector<ListedEntry>& entries,
                    std::string& whyNot) = 0;
  // Whether the file system of folder sends events for what is written in it. A network file
  // system (NFS, SMB, CIFS) or a FUSE mount sends none for what other machines, or the FUSE
  // daemon, write: fileSystem then names it ("nfs") for the message.
  virtual bool SendsEvents(const std::string& folder, std::string& fileSystem) = 0;
};

}  // namespace velmora::watch
