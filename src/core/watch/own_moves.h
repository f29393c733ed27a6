#pragma once

#include <cstddef>
#include <deque>
#include <string_view>

#include "core/watch/packed_names.h"
#include "core/watch/watch_time.h"

namespace velmora::watch {

// The names the watch's own batches gave, in the watch's spelling of their folders. A file
// renamed in place, or moved or copied into another watched folder, arrives there again as an
// event, or in the next listing of a folder listed at intervals: it is no arrival. The kernel
// queues a move's event before the move's call returns, so the events of a batch are all there
// to be read once it ends; its names are held a moment past that, or until the next listing of
// a folder listed at intervals, and then forgotten, so that nothing grows with the files handled;
// the newest batch's are held until the next batch, for a listing after an overflow, which finds
// its renames among the files changed since the last whole read of the events.
class OwnMoves {
 public:
  // The batch at hand gave the name path.
  void Add(std::string_view path);
  // The batch at hand is over: its names are held until until, or, the newest, longer.
  void Seal(Moment until);
  // Whether an event or a listing that names path at now comes from a batch's own move.
  bool Holds(std::string_view path, Moment now) const;
  // Lets go of the batches held until now or before, but for the newest.
  void Forget(Moment now);
  bool Empty() const { return batches_.empty(); }

 private:
  struct Batch {
    Moment Until{};
    bool Sealed = false;
    PackedNames Names;
  };
  std::deque<Batch> batches_;
};

}  // namespace velmora::watch
