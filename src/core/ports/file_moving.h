#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct MoveOutcome {
  bool Moved = false;
  std::string WhyNot;  // the system's own words when the move was refused
  // The move was refused because a file of the target's name exists: the one refusal that
  // another name can get past.
  bool TargetExists = false;
  // The move was refused because nothing bears the existing name (where the system tells it):
  // a refusal no later try gets past unless something moves a file there.
  bool SourceMissing = false;
  // The move was refused because a folder on the way to the target does not exist, or is no
  // folder: the one refusal that making folders gets past.
  bool FolderMissing = false;
  // The move is made as far as its copy on another file system: the source leaves when the
  // copy's round is settled (FileMoving::SettleMoves), or the copy goes again and the source
  // stays. Only with Moved.
  bool Pending = false;
};

// What tells a copy as it was made from one changed since: its size and its last-write stamp.
struct FileIdentity {
  std::uint64_t Size = 0;
  std::int64_t WriteSeconds = 0;
  std::uint32_t WriteNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A move across file systems once its round is settled.
struct SettledMove {
  std::string Existing;  // the two paths, as the move was asked for
  std::string Target;
  bool Left = false;  // the source left: the move is whole
  // Else: the copy at Target went again (the move is taken back), or, false, it stays beside
  // its source.
  bool CopyRemoved = false;
  // Why this source could not leave (the system's words, or that it changed since it was
  // copied); empty when it could, but another source of its group could not.
  std::string WhyNot;
  std::string CopyStays;  // why a copy that should have gone stays
};

// The moves of one group that waited for their round: every source left, or none did (a source
// that changed since it was copied, or that cannot be removed) and every copy went again, save
// one whose removal the system refused.
struct SettledGroup {
  std::vector<SettledMove> Moves;  // in the order they were made
};

struct Settlement {
  // One for each group that EndGroup said was pending, in the order the groups ended.
  std::vector<SettledGroup> Groups;
  // The round could not be made durable: its groups were taken back, and the batch stops with
  // this text.
  std::string Stop;
};

// Told by file services that make a move across file systems as a copy and a removal, right
// before the copy is begun: the copy will have identity, its source's as it stands now (a
// symbolic link's own). An Exception raised here stops the move before anything is made.
class MoveAcrossRecorder {
 public:
  virtual ~MoveAcrossRecorder() = default;
  virtual void CopyBegins(const std::string& existing, const std::string& target,
                          const FileIdentity& identity) = 0;
};

// The ability to move files, which every file service has.
class FileMoving {
 public:
  virtual ~FileMoving() = default;
  // Moves the file to target. Never replaces an existing file; a refused move changes nothing.
  virtual MoveOutcome Move(const std::string& existing, const std::string& target) = 0;
  // Takes back a move this batch made from original to moved, for a group that cannot move
  // whole: the file goes back to original, and a move still pending loses its copy while its
  // source stays.
  virtual MoveOutcome TakeBack(const std::string& moved, const std::string& original) = 0;
  // Moves across file systems leave their sources in rounds. The pending moves made since the
  // last EndGroup are one group: their sources leave together when the round is settled, or
  // none does and every copy goes again. True when the group has a move pending, whose outcome
  // SettleMoves gives later. Pending moves that no EndGroup takes (an undo's) leave each on its
  // own, and a source of theirs that cannot leave stays beside its copy, which is told as a
  // notice.
  virtual bool EndGroup() = 0;
  // Settles the pending moves of every group ended so far, once their round is due, or at once
  // where all: makes their copies durable, then lets their sources go or takes their groups
  // back. The batch asks between two groups, and before it ends.
  virtual Settlement SettleMoves(bool all) = 0;
  // Who is told of each move across file systems before its copy is begun; none to tell nobody.
  virtual void RecordMovesAcrossWith(MoveAcrossRecorder* recorder) = 0;
  // Removes what a copy toward target that was killed half way left behind, if anything.
  virtual void ClearLeftovers(const std::string& target) = 0;
};

// The moves of a service that makes every move at once (in one folder, on one file system), or
// only says what it would make: none is ever pending, so TakeBack moves the file back, EndGroup
// says false, SettleMoves settles nothing, and there is no recorder to tell and no leftover to
// clear. Not for a service that wraps another, whose moves are the other's.
class MovesMadeAtOnce : public FileMoving {
 public:
  MoveOutcome TakeBack(const std::string& moved, const std::string& original) override {
    return Move(moved, original);
  }
  bool EndGroup() override { return false; }
  Settlement SettleMoves(bool) override { return {}; }
  void RecordMovesAcrossWith(MoveAcrossRecorder*) override {}
  void ClearLeftovers(const std::string&) override {}
};

}  // namespace velmora
