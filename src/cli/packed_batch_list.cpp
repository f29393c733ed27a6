/*
 * Stores each appended path in the current block while it fits, starting a new block otherwise,
 * and records its block, offset and length so Entry and AssignEntry can copy it back out. Clear
 * resets the fill counts along with the blocks, so the next Append starts a fresh block.
 */
#include "cli/packed_batch_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velmora::cli {

void PackedBatchList::Append(std::string_view path) {
  // Span stores each length in 32 bits, so the check runs before any state changes.
  if (path.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("a path of 4 GiB or more");
  }
  // With 1,048,500 of 1,048,576 bytes used, a 100-byte path misses the 76 left, so a new block
  // starts and those 76 bytes stay unused.
  if (blocks_.empty() || lastBlockSize_ - used_ < path.size()) {
    // A path longer than a block gets a block of its own size.
    lastBlockSize_ = std::max(kBlockSize, path.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(lastBlockSize_));
    used_ = 0;
  }
  std::copy(path.begin(), path.end(), blocks_.back().get() + used_);
  spans_.push_back(Span{static_cast<std::uint32_t>(blocks_.size() - 1),
                        static_cast<std::uint32_t>(used_),
                        static_cast<std::uint32_t>(path.size())});
  used_ += path.size();
}

std::string PackedBatchList::Entry(std::size_t index) const {
  std::string path;
  AssignEntry(index, path);
  return path;
}

void PackedBatchList::AssignEntry(std::size_t index, std::string& path) const {
  // at() throws std::out_of_range for an index past Count().
  const Span& span = spans_.at(index);
  path.assign(blocks_[span.Block].get() + span.Offset, span.Length);
}

void PackedBatchList::Clear() {
  spans_.clear();
  blocks_.clear();
  used_ = 0;
  lastBlockSize_ = 0;
}

}  // namespace velmora::cli
