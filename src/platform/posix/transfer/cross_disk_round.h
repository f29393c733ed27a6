#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/file_services.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/transfer/file_copy.h"
#include "platform/posix/transfer/sync_round.h"

namespace velmora::posix {

// The moves to another file system whose sources have not left yet, by groups, and the copies of
// a batch, made durable together (SyncRound). A move is pending from its copy on: its source
// leaves when the round is settled, with the other sources of its group, or its group is taken
// back, every copy removed and every source kept. Each move's copy is known by its file, so that
// only the copy the round made is ever removed, never a file put under its name since.
class CrossDiskRound {
 public:
  // What is told beside the settlement: a lone source kept beside its copy.
  using Notice = std::function<void(const std::string& text, bool error)>;

  CrossDiskRound() = default;
  explicit CrossDiskRound(SyncRound::Limits limits) : round_(limits) {}

  // A move of existing to target whose copy (the file copy names, made below target) stands:
  // its source, found at source, leaves with the round. False, with whyNot, when the round
  // cannot hold it: the copy is then the caller's to remove, and the source stays.
  bool AddMove(CopyOutcome&& copy, PathAt source, const std::string& existing,
               const std::string& target, FileId copyId, std::string& whyNot);
  // A copy whose source stays (--copy): made durable with the round.
  void AddCopy(CopyOutcome&& copy) { round_.AddCopy(std::move(copy)); }

  // Takes back the pending move of original to moved: its copy goes, and its source stays. None
  // when no such move waits in the round.
  std::optional<MoveOutcome> TakeBack(const std::string& moved, const std::string& original);

  // The moves added since the last EndGroup are one group; false when there were none.
  bool EndGroup() { return round_.EndGroup(); }

  bool Due() const { return round_.Due(); }
  bool Empty() const { return round_.Empty(); }
  // Whether a settlement would let sources go (or put them back): names in their folders change.
  bool HoldsMoves() const { return !moves_.empty(); }

  // Makes the round durable, then lets each group's sources go together, or takes the group
  // back. A lone move (no group) whose source cannot leave keeps it beside its copy, told as a
  // notice. A round that cannot be made durable takes every group back and says so in Stop.
  Settlement Settle(const Notice& notice);

 private:
  struct MoveInRound {
    std::string Source;
    std::string Target;
    FileId Copy;
    bool TakenBack = false;
  };

  // Removes the copy of a move whose group was taken back, saying so in settled.
  static void RemoveCopy(const MoveInRound& move, SettledMove& settled);

  SyncRound round_;
  std::vector<MoveInRound> moves_;  // by their tags in the round
};

}  // namespace velmora::posix
