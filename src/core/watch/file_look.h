#pragma once

#include <cstdint>

#include "core/watch/watch_time.h"

namespace velmora::watch {

// What stands at a path, as one look at it (lstat) finds it: a file has settled once its look
// stays the same for the settle time. A symbolic link is looked at as itself, as the batch takes
// it: a file.
struct FileLook {
  enum class Kind : std::uint8_t {
    Missing,  // nothing there, or nothing that can be looked at
    File,     // a regular file or a symbolic link
    Folder,
    Other,  // a FIFO, a socket, a device: never taken
  };
  Kind What = Kind::Missing;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  WallTime Modified{};
  WallTime Changed{};  // the inode's change stamp, which no program can set back

  bool operator==(const FileLook&) const = default;
};

}  // namespace velmora::watch
