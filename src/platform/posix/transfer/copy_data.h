#pragma once

#include <sys/stat.h>

#include "core/batch/copy_progress.h"

namespace velmora::posix {

// The calls that can carry a file's bytes to another file, from the one that leaves most to the
// kernel: copy_file_range (a reflink where the file systems share extents, an in-kernel copy
// elsewhere on one file system), sendfile (in-kernel between any two), and pread/pwrite through
// a buffer of ours. Each is tried only once the one before is refused.
enum class DataCall { CopyFileRange, SendFile, ReadWrite };

struct DataCopy {
  int Error = 0;  // 0 once every byte is copied; else the errno of the call that failed
  // The failing call read the source (only pread tells): the error concerns this file, not the
  // target's file system.
  bool SourceFailed = false;
  DataCall Used = DataCall::CopyFileRange;  // the call that copied the last bytes
};

// Copies the bytes of source, a regular file whose statx (size and blocks) is known, to the same
// offsets of target, a new empty file, beginning with the call first. Neither descriptor's file
// offset is relied upon; source is only read. A source with fewer blocks than its size holds
// holes, and they stay holes: only its data ranges (SEEK_DATA / SEEK_HOLE) are copied and the
// target is then given the source's size. Bytes the source gains while it is copied are not
// copied; the caller tells such a change by the statx after.
//
// With progress, the bytes are told as they go, the holes passed over among them, so that they
// add up to the size known once every byte is copied; each call then copies at most a few
// megabytes, so that a large file moves the count while it is copied.
DataCopy CopyData(int source, int target, const struct statx& known,
                  DataCall first = DataCall::CopyFileRange, CopyProgress* progress = nullptr);

}  // namespace velmora::posix
