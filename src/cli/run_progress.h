#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/batch/copy_progress.h"

namespace velmora::cli {

// Where a run stands, as its progress line shows it.
enum class RunStage {
  Listing,  // the paths are gathered, the folders of -r walked: Files counts those found
  Sizing,   // the sizes of the files to copy are looked at: FilesDone of Files so far
  Working,  // the batch (or the undo) goes through its files
};

// One look at the counts of a run, taken by the thread that draws the progress line.
struct ProgressSnapshot {
  RunStage Stage = RunStage::Listing;
  std::uint64_t Files = 0;
  std::uint64_t FilesDone = 0;
  std::uint64_t Bytes = 0;  // to copy in all, as far as it is known (BytesKnown)
  std::uint64_t BytesDone = 0;
  bool BytesKnown = false;  // Bytes was told before the work, not only counted as it went
  bool Syncing = false;
};

// The counts of a long run: what it has done and what it has still to do. The run's own thread
// writes every one of them (the batch's, or the undo's, on which the file services also tell of
// their copies and syncs); the thread that draws the progress line reads them. Each count is an
// atomic of its own, read without order: no count publishes anything else, and a line drawn
// between two changes is a moment's view that the next draw, a tenth of a second later, brings
// up to date.
//
//   field       written by (the run's thread)                     read by
//   stage_      BeginListing, BeginSizing, BeginWork               Snapshot (drawing thread)
//   files_      Found, BeginSizing, BeginWork                      Snapshot
//   filesDone_  Sized, EntryDone                                   Snapshot
//   bytes_      BeginWork, EntryDone (as each entry settles it)    Snapshot
//   bytesDone_  Copied (the copies as they go)                     Snapshot, TotalCopied
//   bytesKnown_ BeginWork                                          Snapshot
//   syncing_    Syncing, Synced                                    Snapshot
//
// expected_ and entryStart_ are the run's thread's alone.
class RunProgress final : public CopyProgress {
 public:
  void BeginListing(std::uint64_t listed);
  void Found() { files_.store(files_.load(kOrder) + 1, kOrder); }
  void BeginSizing(std::uint64_t files);
  void Sized() { filesDone_.store(filesDone_.load(kOrder) + 1, kOrder); }
  // The work begins over files, each expected to copy the bytes of its place in bytesByEntry
  // (empty where none are known before), which add up to the bytes to copy.
  void BeginWork(std::uint64_t files, std::vector<std::uint64_t> bytesByEntry);
  // The same, where only the bytes in all are known (an undo's copies back, from the journal).
  void BeginWork(std::uint64_t files, std::uint64_t bytes);
  // The next entry is done with. What it copied in fact (its sidecars, or nothing: kept, a
  // duplicate, a move on one disk) takes the place of what it was expected to copy, so that the
  // bytes to copy come to the bytes copied as the entries go.
  void EntryDone();

  void Copied(std::uint64_t bytes) override {
    bytesDone_.store(bytesDone_.load(kOrder) + bytes, kOrder);
  }
  void Syncing() override { syncing_.store(true, kOrder); }
  void Synced() override { syncing_.store(false, kOrder); }

  ProgressSnapshot Snapshot() const;
  std::uint64_t TotalCopied() const { return bytesDone_.load(kOrder); }

 private:
  static constexpr std::memory_order kOrder = std::memory_order_relaxed;

  std::atomic<RunStage> stage_{RunStage::Listing};
  std::atomic<std::uint64_t> files_{0};
  std::atomic<std::uint64_t> filesDone_{0};
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> bytesDone_{0};
  std::atomic<bool> bytesKnown_{false};
  std::atomic<bool> syncing_{false};
  std::vector<std::uint64_t> expected_;  // by entry
  std::uint64_t entryStart_ = 0;         // bytesDone_ as the entry at hand began
};

}  // namespace velmora::cli
