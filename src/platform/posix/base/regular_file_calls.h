#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/base/held_folder.h"

namespace velmora::posix {

// The calls that take a regular file for its stamps, one after the other: a statx of the name
// (its type, and the stamps), the open and the exclusive flock. The file services make them for
// the entry in hand, the open-ahead thread for the entries that follow.

// What the services read of a file; the birth time may be missing from the answer.
constexpr unsigned kStampMask = STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_ATIME;

// 0, or the errno of the statx.
inline int StatxStamps(PathAt file, struct statx& stamps) {
  return ::statx(file.Folder, file.Name, AT_STATX_SYNC_AS_STAT, kStampMask, &stamps) == 0 ? 0
                                                                                          : errno;
}

// O_NONBLOCK: should the name have become a FIFO since the statx, the open does not wait for a
// writer; O_NOCTTY: nor does a terminal become ours.
inline int OpenForLock(PathAt file) {
  return ::openat(file.Folder, file.Name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

inline bool LockExclusive(int descriptor) {
  return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

// Which file a statx found, whatever name it went by.
struct FileId {
  std::uint32_t DeviceMajor = 0;
  std::uint32_t DeviceMinor = 0;
  std::uint64_t Inode = 0;

  static FileId Of(const struct statx& stamps) {
    return FileId{stamps.stx_dev_major, stamps.stx_dev_minor, stamps.stx_ino};
  }
  // The inode first: the files a batch compares mostly share their device, so that most
  // comparisons end at one.
  bool operator==(const FileId& other) const {
    return Inode == other.Inode && DeviceMajor == other.DeviceMajor &&
           DeviceMinor == other.DeviceMinor;
  }
};

}  // namespace velmora::posix
