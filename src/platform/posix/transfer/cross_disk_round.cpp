#include "platform/posix/transfer/cross_disk_round.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

bool CrossDiskRound::AddMove(CopyOutcome&& copy, PathAt source, const std::string& existing,
                             const std::string& target, FileId copyId, std::string& whyNot) {
  if (!round_.AddMove(std::move(copy), source, moves_.size(), whyNot)) {
    return false;
  }
  moves_.push_back(MoveInRound{existing, target, copyId});
  return true;
}

std::optional<MoveOutcome> CrossDiskRound::TakeBack(const std::string& moved,
                                                    const std::string& original) {
  for (std::size_t tag = 0; tag < moves_.size(); ++tag) {
    MoveInRound& move = moves_[tag];
    if (move.TakenBack || move.Target != moved || move.Source != original) {
      continue;
    }
    // The source stays whatever comes of the copy: its group is not moving.
    round_.Withdraw(tag);
    move.TakenBack = true;
    SettledMove settled;
    RemoveCopy(move, settled);
    if (!settled.CopyRemoved) {
      return MoveOutcome{false, settled.CopyStays};
    }
    return MoveOutcome{true, {}};
  }
  return std::nullopt;
}

void CrossDiskRound::RemoveCopy(const MoveInRound& move, SettledMove& settled) {
  struct statx now {};
  if (::statx(AT_FDCWD, move.Target.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &now) != 0) {
    // Nothing of this run's is left under the name to remove.
    settled.CopyRemoved = errno == ENOENT;
    settled.CopyStays = settled.CopyRemoved ? std::string() : SystemErrorText(errno);
    return;
  }
  // Only the copy made goes: a file put under its name since is not the run's.
  if (!(FileId::Of(now) == move.Copy)) {
    settled.CopyRemoved = true;
    return;
  }
  if (::unlink(move.Target.c_str()) != 0) {
    settled.CopyStays = SystemErrorText(errno);
    return;
  }
  settled.CopyRemoved = true;
}

Settlement CrossDiskRound::Settle(const Notice& notice) {
  Settlement settlement;
  if (round_.Empty()) {
    moves_.clear();
    return settlement;
  }
  const SyncRound::Result result = round_.Flush();
  if (!result.Durable) {
    settlement.Stop = "the copies to another file system could not be made durable (" +
                      result.WhyNot + "); their sources stay where they were";
  }
  std::size_t lastGroup = SyncRound::kNoGroup;
  for (const SyncRound::Removal& removal : result.Removals) {
    const MoveInRound& move = moves_.at(removal.Tag);
    if (removal.Group == SyncRound::kNoGroup) {
      if (!removal.Removed && result.Durable && notice) {
        notice(
            "kept " + move.Source + " beside its copy " + move.Target + " (" + removal.WhyNot + ")",
            false);
      }
      continue;
    }
    if (settlement.Groups.empty() || removal.Group != lastGroup) {
      settlement.Groups.emplace_back();
      lastGroup = removal.Group;
    }
    SettledMove& settled = settlement.Groups.back().Moves.emplace_back();
    settled.Existing = move.Source;
    settled.Target = move.Target;
    settled.Left = removal.Removed;
    settled.WhyNot = removal.WhyNot;
    // A source of a group that stayed stays with the whole group, which the round has put back
    // under their names already: its copy goes.
    if (!settled.Left) {
      RemoveCopy(move, settled);
    }
  }
  moves_.clear();
  return settlement;
}

}  // namespace velmora::posix
