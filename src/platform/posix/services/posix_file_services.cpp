/*
 * Carries out the core's file calls on Linux. Opening goes to the LockedOpener, moves and copies
 * across file systems go to CrossDeviceMoves, and the other calls are single system calls that
 * keep nothing between calls. A move first tries a rename that never replaces; only a refusal
 * flagged cross-device, with moving across switched on, goes to the copying path. The opener hears
 * of each move reported done and of each settled round that changed names. A path IsCPath rejects
 * is answered with EINVAL before any system call.
 */
#include "platform/posix/services/posix_file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/transfer/file_copy.h"
#include "platform/posix/transfer/no_replace_move.h"
#include "platform/posix/transfer/same_content.h"

namespace velmora::posix {

PosixFileServices::PosixFileServices(LockHold hold) : opener_(hold) {}

std::unique_ptr<OpenedFile> PosixFileServices::OpenExclusive(const std::string& path,
                                                             std::string& whyNot) {
  return opener_.Open(path, true, whyNot);
}

std::unique_ptr<OpenedFile> PosixFileServices::OpenOutOfTurn(const std::string& path,
                                                             std::string& whyNot) {
  return opener_.Open(path, false, whyNot);
}

MoveOutcome PosixFileServices::Move(const std::string& existing, const std::string& target) {
  if (!IsCPath(existing) || !IsCPath(target)) {
    return MoveOutcome{false, SystemErrorText(EINVAL)};
  }
  PathAt from{};
  PathAt to{};
  FindMove(existing, target, from, to);
  bool crossDevice = false;
  MoveOutcome outcome = MoveNoReplaceAt(from, to, crossDevice);
  // Without MoveAcrossFileSystems the cross-device refusal from MoveNoReplaceAt stands as the
  // answer.
  if (crossDevice && acrossFileSystems_) {
    outcome = across_.Move(from, to, existing, target);
  }
  // Only a move reported as done reaches the opener, by the source's name; a refused one changes
  // nothing it holds.
  if (outcome.Moved) {
    opener_.Moved(existing);
  }
  return outcome;
}

MoveOutcome PosixFileServices::TakeBack(const std::string& moved, const std::string& original) {
  // A move still pending across file systems is undone there; any other goes back as an ordinary
  // move, which again never replaces a file already at original.
  if (std::optional<MoveOutcome> pending = across_.TakeBack(moved, original)) {
    return *pending;
  }
  return Move(moved, original);
}

Settlement PosixFileServices::SettleMoves(bool all) {
  bool namesChanged = false;
  Settlement settlement = across_.Settle(all, namesChanged);
  // namesChanged is set by the settling itself; the opener is told only when a round really
  // renamed something.
  if (namesChanged) {
    opener_.NamesChanged();
  }
  return settlement;
}

MoveOutcome PosixFileServices::Copy(const std::string& existing, const std::string& target) {
  if (!IsCPath(existing) || !IsCPath(target)) {
    return MoveOutcome{false, SystemErrorText(EINVAL)};
  }
  PathAt from{};
  PathAt to{};
  FindMove(existing, target, from, to);
  return across_.Copy(from, to, existing, target);
}

std::optional<FileIdentity> PosixFileServices::IdentityOf(const std::string& path) {
  struct statx file {};
  // Follows links and asks only size and modification time, the stamps IdentityOfStamps compares.
  if (!IsCPath(path) || ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT,
                                STATX_SIZE | STATX_MTIME, &file) != 0) {
    return std::nullopt;
  }
  return IdentityOfStamps(file);
}

MoveOutcome PosixFileServices::RemoveIfUnchanged(const std::string& path,
                                                 const FileIdentity& identity) {
  if (!IsCPath(path)) {
    return MoveOutcome{false, SystemErrorText(EINVAL)};
  }
  struct statx file {};
  // AT_SYMLINK_NOFOLLOW checks and later unlinks the name itself, never what a link points to.
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_SIZE | STATX_MTIME, &file) != 0) {
    const int error = errno;
    MoveOutcome outcome{false, SystemErrorText(error)};
    // SourceMissing tells a file already gone apart from one that could not be looked at.
    outcome.SourceMissing = error == ENOENT;
    return outcome;
  }
  // A link is the copy of a link moved to another file system.
  if (!(S_ISREG(file.stx_mode) || S_ISLNK(file.stx_mode)) ||
      !(IdentityOfStamps(file) == identity)) {
    return MoveOutcome{false, "the file changed since it was copied"};
  }
  if (::unlink(path.c_str()) != 0) {
    return MoveOutcome{false, SystemErrorText(errno)};
  }
  return MoveOutcome{true, {}};
}

bool PosixFileServices::RemoveFolderIfEmpty(const std::string& path) {
  return IsCPath(path) && ::rmdir(path.c_str()) == 0;
}

void PosixFileServices::ClearLeftovers(const std::string& target) {
  if (IsCPath(target)) {
    RemoveStalePartial(PathAt{AT_FDCWD, target.c_str()});
  }
}

std::optional<bool> PosixFileServices::SameContent(const std::string& a, const std::string& b,
                                                   std::string& whyNot) {
  if (!IsCPath(a) || !IsCPath(b)) {
    whyNot = SystemErrorText(EINVAL);
    return std::nullopt;
  }
  // Qualified to reach the free function, not this member of the same name.
  const std::optional<ContentMatch> match =
      posix::SameContent(PathAt{AT_FDCWD, a.c_str()}, PathAt{AT_FDCWD, b.c_str()}, whyNot);
  if (!match) {
    return std::nullopt;
  }
  // One file under two names is no duplicate of itself: removing either would remove it.
  return *match == ContentMatch::Same;
}

MoveOutcome PosixFileServices::MakeFolder(const std::string& path) {
  if (!IsCPath(path)) {
    return MoveOutcome{false, SystemErrorText(EINVAL)};
  }
  // 0777: the umask takes away what the user keeps from others, as mkdir -p does.
  if (::mkdir(path.c_str(), 0777) != 0) {
    const int error = errno;
    // The third field marks EEXIST, so a caller can tell a name already taken from any other
    // failure.
    return MoveOutcome{false, SystemErrorText(error), error == EEXIST};
  }
  return MoveOutcome{true, {}};
}

PathKind PosixFileServices::KindOf(const std::string& path) {
  if (!IsCPath(path)) {
    return PathKind::Other;
  }
  struct stat info {};
  // A link to a folder leads into it, as it does for mkdir -p.
  if (::stat(path.c_str(), &info) != 0) {
    // Missing only for ENOENT; any other failure, a refused permission for one, gives Other.
    return errno == ENOENT ? PathKind::Missing : PathKind::Other;
  }
  return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

void PosixFileServices::FindMove(const std::string& existing, const std::string& target,
                                 PathAt& from, PathAt& to) {
  opener_.FindMove(existing, target, from, to);
  // A target in another folder (a library, dated folders) is found below a folder of its own,
  // held while the targets stay in it. A folder that cannot be opened (not made yet) leaves the
  // whole path, which the move then refuses as the whole path's lookup would.
  int error = 0;
  // The opener leaves to.Folder at AT_FDCWD when it holds no folder for the target; only then is
  // the target's own folder looked for.
  if (to.Folder == AT_FDCWD && !targetFolder_.Find(target, to, error)) {
    to = PathAt{AT_FDCWD, target.c_str()};
  }
}

void PosixFileServices::BeginBatch(const BatchList& list, const DatesWanted* dates) {
  opener_.BeginBatch(list, dates);
}

void PosixFileServices::EndBatch() {
  across_.EndBatch();
  opener_.EndBatch();
  targetFolder_.Release();
}

MoveOutcome PosixFileServices::ProbeMove(const std::string& existing, const std::string& target) {
  // Passes the same switch Move reads, so a dry run answers as the real run would with moving
  // across on or off.
  return posix::ProbeMove(existing, target, acrossFileSystems_);
}

}  // namespace velmora::posix
