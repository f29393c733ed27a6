#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/copy_progress.h"
#include "core/ports/file_moving.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/transfer/file_copy.h"
#include "platform/posix/transfer/sync_round.h"

namespace velmora::posix {

// The moves to another file system of a batch, and its copies. A move there copies the file
// (CopyNoReplace; a symbolic link is made anew with the same text, as mv makes it) and is
// pending from then on: its source leaves once the copy is durable, with the other sources of
// its group, or its group is taken back, every copy removed and every source kept. The copies
// of --copy are made durable in the same rounds (SyncRound), so that a write-back error is
// still told.
//
// Its invariant: every move in moves_ has its copy made, known by its file, and its source in
// round_ (unless taken back); only the copy the round made is ever removed, never a file put
// under its name since. Nothing here flushes the round but Settle and EndBatch, which the batch
// asks for between two groups and at its end: a move never meets another file's flush, and
// learns only of its own copy's refusal.
class CrossDeviceMoves {
 public:
  // What is told beside the settlement: a lone source kept beside its copy, or copies that could
  // not be made durable after the batch's end had come (error).
  using Notice = std::function<void(const std::string& text, bool error)>;

  CrossDeviceMoves() = default;
  explicit CrossDeviceMoves(SyncRound::Limits limits) : round_(limits) {}

  // Who is told of each move before its copy is begun; none for nobody.
  void RecordWith(MoveAcrossRecorder* recorder) { recorder_ = recorder; }
  void TellNotices(Notice notice) { notice_ = std::move(notice); }
  // Who is told of the bytes of every copy as they are written, and of the syncs that make the
  // copies durable; none to tell nobody, and copy each file in as few calls as can be.
  void ReportCopiesTo(CopyProgress* progress) { progress_ = progress; }

  // Moves existing (found at from) to target (at to), which lie on different file systems: what
  // the source is, told to the recorder, then its copy, whose source waits for the round
  // (Pending). A copy that no file could be given (the target's disk is full) raises, once the
  // copy is gone and the source whole: the files after it would meet the same.
  MoveOutcome Move(PathAt from, PathAt to, const std::string& existing, const std::string& target);
  // Copies existing (found at from) to target (at to), its source staying (--copy), on any
  // file system: made durable with the round, so that a write error is still told. A copy that
  // no file could be given raises, as a move's does.
  MoveOutcome Copy(PathAt from, PathAt to, const std::string& existing, const std::string& target);

  // Takes back the pending move of original to moved: its copy goes, and its source stays. None
  // when no such move waits in the round.
  std::optional<MoveOutcome> TakeBack(const std::string& moved, const std::string& original);

  // The moves added since the last EndGroup are one group; false when there were none.
  bool EndGroup() { return round_.EndGroup(); }

  // Settles the round once it is due, or at once where all: makes it durable, then lets each
  // group's sources go together, or takes the group back. A lone move (no group) whose source
  // cannot leave keeps it beside its copy, told as a notice. A round that cannot be made durable
  // takes every group back and says so in Stop. namesChanged: sources left their folders, or
  // went aside and came back.
  Settlement Settle(bool all, bool& namesChanged);
  // The batch is over: what is left is settled, and what stops it is told, not raised.
  void EndBatch();

 private:
  struct MoveInRound {
    std::string Source;
    std::string Target;
    FileId Copy;
    bool TakenBack = false;
  };

  // The copy made of the move (a symbolic link made anew where link), added to the round.
  MoveOutcome WaitForRound(CopyOutcome&& copy, bool link, PathAt from, PathAt to,
                           const std::string& existing, const std::string& target);
  // Removes the copy of a move whose group was taken back, saying so in settled.
  static void RemoveCopy(const MoveInRound& move, SettledMove& settled);

  SyncRound round_;
  std::vector<MoveInRound> moves_;  // by their tags in the round
  MoveAcrossRecorder* recorder_ = nullptr;
  Notice notice_;
  CopyProgress* progress_ = nullptr;
};

}  // namespace velmora::posix
