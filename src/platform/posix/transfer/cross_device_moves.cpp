#include "platform/posix/transfer/cross_device_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/errors/exception.h"
#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

// A copy refused without a word of why its target could not be made: a folder on the way is
// missing, or is no folder, when the target's folder is not there to hold it.
void TellMissingFolder(MoveOutcome& outcome, const std::string& target) {
  if (outcome.Moved || outcome.TargetExists) {
    return;
  }
  const std::string folder = FolderOf(target);
  struct stat info {};
  outcome.FolderMissing = ::stat(folder.c_str(), &info) != 0 ? errno == ENOENT || errno == ENOTDIR
                                                             : !S_ISDIR(info.st_mode);
}

}  // namespace

MoveOutcome CrossDeviceMoves::Move(PathAt from, PathAt to, const std::string& existing,
                                   const std::string& target) {
  // A move across file systems reports a missing source as the other file system, not as
  // missing: a look at it tells, and tells what it is.
  struct statx source {};
  if (::statx(from.Folder, from.Name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS, &source) != 0) {
    const int error = errno;
    MoveOutcome outcome{false, SystemErrorText(error)};
    outcome.SourceMissing = error == ENOENT || error == ENOTDIR;
    return outcome;
  }
  if (recorder_ != nullptr) {
    recorder_->CopyBegins(existing, target, IdentityOfStamps(source));
  }
  if (S_ISLNK(source.stx_mode)) {
    return WaitForRound(CopyLinkNoReplace(from, to), true, from, to, existing, target);
  }
  return WaitForRound(CopyNoReplace(from, to, progress_), false, from, to, existing, target);
}

MoveOutcome CrossDeviceMoves::Copy(PathAt from, PathAt to, const std::string& existing,
                                   const std::string& target) {
  CopyOutcome copy = CopyNoReplace(from, to, progress_);
  if (copy.StopBatch) {
    throw Exception("cannot copy " + existing + " to " + target + " (" + copy.Result.WhyNot +
                    "), so nothing more is copied");
  }
  MoveOutcome outcome = copy.Result;
  TellMissingFolder(outcome, target);
  round_.AddCopy(std::move(copy));
  return outcome;
}

MoveOutcome CrossDeviceMoves::WaitForRound(CopyOutcome&& copy, bool link, PathAt from, PathAt to,
                                           const std::string& existing, const std::string& target) {
  if (copy.StopBatch) {
    // The copy is gone and its source whole; the files after it would meet the same.
    throw Exception("cannot copy " + existing + " to " + target + " (" + copy.Result.WhyNot +
                    "), so nothing more is moved");
  }
  if (!copy.Result.Moved) {
    return copy.Result;
  }
  // The copy is known by its file: a regular one by the descriptor it was written through, a
  // link, which has none, by the name it was made at a moment ago.
  struct statx made {};
  if ((link ? ::statx(to.Folder, to.Name, AT_SYMLINK_NOFOLLOW, STATX_INO, &made)
            : ::statx(copy.Copy.Get(), "", AT_EMPTY_PATH, STATX_INO, &made)) != 0) {
    made = {};
  }
  std::string whyNot;
  if (!round_.AddMove(std::move(copy), from, moves_.size(), whyNot)) {
    // Its source could not be kept for removal: the copy goes again, and the file stays.
    ::unlinkat(to.Folder, to.Name, 0);
    return MoveOutcome{false, whyNot};
  }
  moves_.push_back(MoveInRound{existing, target, FileId::Of(made)});
  MoveOutcome outcome{true, {}};
  outcome.Pending = true;
  return outcome;
}

std::optional<MoveOutcome> CrossDeviceMoves::TakeBack(const std::string& moved,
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

void CrossDeviceMoves::RemoveCopy(const MoveInRound& move, SettledMove& settled) {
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

Settlement CrossDeviceMoves::Settle(bool all, bool& namesChanged) {
  namesChanged = false;
  Settlement settlement;
  if (round_.Empty() || (!all && !round_.Due())) {
    return settlement;
  }
  namesChanged = !moves_.empty();
  // The sync may wait for a slow disk for seconds: the run shows that it does.
  if (progress_ != nullptr) {
    progress_->Syncing();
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
      if (!removal.Removed && result.Durable && notice_) {
        notice_(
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
  if (progress_ != nullptr) {
    progress_->Synced();
  }
  return settlement;
}

void CrossDeviceMoves::EndBatch() {
  // A batch settles its moves before it ends; one that did not leaves them on its own here, and
  // what stops them is told, not raised.
  bool namesChanged = false;
  if (const Settlement settlement = Settle(true, namesChanged);
      !settlement.Stop.empty() && notice_) {
    notice_(settlement.Stop, true);
  }
}

}  // namespace velmora::posix
