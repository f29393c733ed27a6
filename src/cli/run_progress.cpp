/*
 * Records where a run stands for the thread that draws its progress line: listing, then sizing,
 * then work, each stage resetting the counts it shows. The BeginWork that takes bytes per entry
 * sums them into the total and keeps them. EntryDone can then swap each entry's expectation for
 * what it copied in fact, measured from bytesDone_ as the entry began.
 */
#include "cli/run_progress.h"

#include <numeric>
#include <utility>

namespace velmora::cli {

void RunProgress::BeginListing(std::uint64_t listed) {
  files_.store(listed, kOrder);
  stage_.store(RunStage::Listing, kOrder);
}

void RunProgress::BeginSizing(std::uint64_t files) {
  files_.store(files, kOrder);
  filesDone_.store(0, kOrder);
  stage_.store(RunStage::Sizing, kOrder);
}

void RunProgress::BeginWork(std::uint64_t files, std::vector<std::uint64_t> bytesByEntry) {
  const std::uint64_t bytes =
      std::accumulate(bytesByEntry.begin(), bytesByEntry.end(), std::uint64_t{0});
  expected_ = std::move(bytesByEntry);
  BeginWork(files, bytes);
  // Stored after the inner call's true, so an empty list leaves the bytes unknown before the work.
  bytesKnown_.store(!expected_.empty(), kOrder);
}

void RunProgress::BeginWork(std::uint64_t files, std::uint64_t bytes) {
  files_.store(files, kOrder);
  filesDone_.store(0, kOrder);
  bytes_.store(bytes, kOrder);
  bytesKnown_.store(true, kOrder);
  // The first entry's copy is measured from the bytes counted so far, not from zero.
  entryStart_ = bytesDone_.load(kOrder);
  stage_.store(RunStage::Working, kOrder);
}

void RunProgress::EntryDone() {
  const std::uint64_t index = filesDone_.load(kOrder);
  filesDone_.store(index + 1, kOrder);
  const std::uint64_t done = bytesDone_.load(kOrder);
  const std::uint64_t copied = done - entryStart_;
  entryStart_ = done;
  // Entries past the list, or every entry under the total-only BeginWork, leave bytes_ as it is.
  // Example: bytes_ 300, this entry expected 100, copied 0 (kept), so bytes_ becomes 200.
  if (index < expected_.size()) {
    // bytes_ holds what each entry before copied and what each from this one on is expected
    // to, so this entry's expectation is part of it.
    bytes_.store(bytes_.load(kOrder) - expected_[static_cast<std::size_t>(index)] + copied, kOrder);
  }
}

ProgressSnapshot RunProgress::Snapshot() const {
  ProgressSnapshot now;
  now.Stage = stage_.load(kOrder);
  now.Files = files_.load(kOrder);
  now.FilesDone = filesDone_.load(kOrder);
  now.Bytes = bytes_.load(kOrder);
  now.BytesDone = bytesDone_.load(kOrder);
  now.BytesKnown = bytesKnown_.load(kOrder);
  now.Syncing = syncing_.load(kOrder);
  return now;
}

}  // namespace velmora::cli
