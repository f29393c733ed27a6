#include "core/watch/own_moves.h"

namespace velmora::watch {

void OwnMoves::Add(std::string_view path) {
  if (batches_.empty() || batches_.back().Sealed) {
    batches_.emplace_back();
  }
  batches_.back().Names.Add(path);
}

void OwnMoves::Seal(Moment until) {
  if (!batches_.empty() && !batches_.back().Sealed) {
    batches_.back().Names.Seal();
    batches_.back().Until = until;
    batches_.back().Sealed = true;
  }
}

bool OwnMoves::Holds(std::string_view path, Moment now) const {
  for (std::size_t index = 0; index < batches_.size(); ++index) {
    const Batch& batch = batches_[index];
    const bool held = now < batch.Until || index + 1 == batches_.size();
    if (batch.Sealed && held && batch.Names.Holds(path)) {
      return true;
    }
  }
  return false;
}

void OwnMoves::Forget(Moment now) {
  // Each batch is held as long as the one before it or longer. The newest stays for a listing
  // after an overflow, which finds its renames among the changes since the last whole read.
  while (batches_.size() > 1 && batches_.front().Sealed && batches_.front().Until <= now) {
    batches_.pop_front();
  }
}

}  // namespace velmora::watch
