#pragma once

#include <cstdint>

namespace velmora {

// Told by file services of the long work inside their calls, as it goes, so that a run can show
// it: the bytes of a copy as they are written (a 4 GiB video moves the count while it copies),
// and the wait while the copies made so far are made durable. Called on the thread that made the
// call; an implementation that others read from makes its counts safe to read.
class CopyProgress {
 public:
  virtual ~CopyProgress() = default;
  // bytes more of a file are done: written to its copy, or passed over as a hole that stays one.
  virtual void Copied(std::uint64_t bytes) = 0;
  // The copies written so far are being made durable (a sync of their file systems), until
  // Synced.
  virtual void Syncing() = 0;
  virtual void Synced() = 0;
};

}  // namespace velmora
