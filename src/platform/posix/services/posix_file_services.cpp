#include "platform/posix/services/posix_file_services.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>
#include <system_error>
#include <utility>

#include "core/errors/exception.h"
#include "platform/posix/base/c_path.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/services/posix_opened_file.h"
#include "platform/posix/transfer/file_copy.h"
#include "platform/posix/transfer/no_replace_move.h"
#include "platform/posix/transfer/same_content.h"

namespace velmora::posix {

namespace {

constexpr char kHeldElsewhere[] = "the file is locked by another program";

// The processors this process may run on; 1 when they cannot be told.
std::size_t ProcessorsForThisProcess() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (::sched_getaffinity(0, sizeof processors, &processors) != 0) {
    return 1;
  }
  return static_cast<std::size_t>(std::max(CPU_COUNT(&processors), 1));
}

// Beyond this many, readers would wait for the batch's own thread rather than it for them: a
// date costs about what five moves do.
constexpr std::size_t kMostDateThreads = 16;

// A copy refused without a word of why its target could not be made: a folder on the way is
// missing, or is no folder, when the target's folder is not there to hold it.
void TellMissingFolder(MoveOutcome& outcome, const std::string& target) {
  if (outcome.Moved || outcome.TargetExists) {
    return;
  }
  const std::string folder = posix::FolderOf(target);
  struct stat info {};
  outcome.FolderMissing = ::stat(folder.c_str(), &info) != 0 ? errno == ENOENT || errno == ENOTDIR
                                                             : !S_ISDIR(info.st_mode);
}

// What tells a copy from one changed since, as the journal keeps it.
FileIdentity IdentityOfStamps(const struct statx& file) {
  return FileIdentity{file.stx_size, file.stx_mtime.tv_sec, file.stx_mtime.tv_nsec};
}

// The C library reads the zone first, so that the cache reads the one it reads.
posix::LocalTimeCache ZoneAsTheLibraryReadsIt() {
  ::tzset();
  return posix::LocalTimeCache();
}

}  // namespace

PosixFileServices::PosixFileServices(LockHold hold) : localTime_(ZoneAsTheLibraryReadsIt()) {
  if (hold == LockHold::ThroughMove) {
    pile_.emplace(posix::DescriptorPile::CapacityForThisProcess());
  }
}

std::unique_ptr<OpenedFile> PosixFileServices::OpenExclusive(const std::string& path,
                                                             std::string& whyNot) {
  return Open(path, true, whyNot);
}

std::unique_ptr<OpenedFile> PosixFileServices::OpenOutOfTurn(const std::string& path,
                                                             std::string& whyNot) {
  return Open(path, false, whyNot);
}

std::unique_ptr<OpenedFile> PosixFileServices::Open(const std::string& path, bool inTurn,
                                                    std::string& whyNot) {
  if (!posix::IsCPath(path)) {
    whyNot = posix::SystemErrorText(EINVAL);
    return nullptr;
  }
  posix::PathAt file{};
  int error = 0;
  if (!folder_.Find(path, file, error)) {
    whyNot = posix::SystemErrorText(error);
    return nullptr;
  }
  std::optional<posix::LockedFile> found;
  if (ahead_ && inTurn) {
    found = ahead_->Take(path);
  }
  posix::PosixOpenedFile::DateSource date;
  date.Reader = dateReader_;
  if (found && found->Date) {
    date.Ahead = std::move(found->Date);
  }
  if (!found) {
    found = LookInTurn(file, whyNot);
    if (found) {
      found->Descriptor = OpenAndLock(file, found->Stamps, inTurn, whyNot);
    }
  }
  if (!found || found->Descriptor < 0) {
    return nullptr;
  }
  posix::UniqueDescriptor opened(found->Descriptor);
  const struct statx& stamps = found->Stamps;
  if (ahead_) {
    lastOpenedPath_ = path;
    lastOpenedId_ = posix::FileId::Of(stamps);
  }
  FileStampFields fields;
  if ((stamps.stx_mask & STATX_BTIME) != 0) {
    fields.Creation = localTime_.LocalStampOf(stamps.stx_btime.tv_sec, stamps.stx_btime.tv_nsec);
  }
  fields.LastWrite = localTime_.LocalStampOf(stamps.stx_mtime.tv_sec, stamps.stx_mtime.tv_nsec);
  fields.LastAccess = localTime_.LocalStampOf(stamps.stx_atime.tv_sec, stamps.stx_atime.tv_nsec);
  auto openedFile = std::make_unique<posix::PosixOpenedFile>(
      opened.Get(), fields, pile_ ? &*pile_ : nullptr, std::move(date), &openFiles_,
      posix::FileId::Of(stamps));
  opened.Release();
  return openedFile;
}

std::optional<posix::LockedFile> PosixFileServices::LookInTurn(posix::PathAt file,
                                                               std::string& whyNot) {
  // Opening a FIFO or a device has effects of its own (a writer waiting on a FIFO wakes up, a
  // tape rewinds), so the type is looked at before the open, by the same call that reads the
  // stamps. Should the name be swapped for a FIFO or a terminal in between, the open neither
  // hangs nor takes the terminal; the move that follows goes by the name anyway, as every move
  // does.
  posix::LockedFile found;
  if (const int error = posix::StatxStamps(file, found.Stamps); error != 0) {
    whyNot = posix::SystemErrorText(error);
    return std::nullopt;
  }
  if (!S_ISREG(found.Stamps.stx_mode)) {
    whyNot = posix::NotRegularFileText(found.Stamps.stx_mode);
    return std::nullopt;
  }
  return found;
}

int PosixFileServices::OpenAndLock(posix::PathAt file, const struct statx& stamps, bool inTurn,
                                   std::string& whyNot) {
  int descriptor = posix::OpenForLock(file);
  int openError = descriptor < 0 ? errno : 0;
  if ((openError == EMFILE || openError == ENFILE) && HeldLocksLetGo()) {
    descriptor = posix::OpenForLock(file);
    openError = descriptor < 0 ? errno : 0;
  }
  if (descriptor < 0) {
    whyNot = posix::SystemErrorText(openError);
    return -1;
  }
  posix::UniqueDescriptor opened(descriptor);
  // The lock in the way may be this batch's own: on the same file by an earlier entry, or by a
  // later one opened ahead.
  int lockError = posix::LockExclusive(descriptor) ? 0 : errno;
  if (lockError == EWOULDBLOCK) {
    // The thread ahead is held meanwhile: a lock it took on this file between the letting go and
    // the second try would keep the file for nothing.
    if (ahead_) {
      ahead_->Pause();
    }
    const bool aheadLetGo = ahead_ && ahead_->LetGo(posix::FileId::Of(stamps));
    if (HeldLocksLetGo() || aheadLetGo) {
      lockError = posix::LockExclusive(descriptor) ? 0 : errno;
    }
    if (ahead_) {
      ahead_->Resume();
    }
    // Still held, by a file of the entry's group that the batch has open under another of its
    // names (two names of a pair that are one file): its lock is the batch's as much as a lock
    // of this one would be, and the batch, which used to close the first before it opened the
    // second, took the second then.
    const posix::FileId id = posix::FileId::Of(stamps);
    if (lockError == EWOULDBLOCK && !inTurn &&
        std::find(openFiles_.begin(), openFiles_.end(), id) != openFiles_.end()) {
      lockError = 0;
    }
  }
  if (lockError != 0) {
    whyNot =
        lockError == EWOULDBLOCK ? std::string(kHeldElsewhere) : posix::SystemErrorText(lockError);
    return -1;
  }
  return opened.Release();
}

MoveOutcome PosixFileServices::Move(const std::string& existing, const std::string& target) {
  if (!posix::IsCPath(existing) || !posix::IsCPath(target)) {
    return MoveOutcome{false, posix::SystemErrorText(EINVAL)};
  }
  posix::PathAt from{};
  posix::PathAt to{};
  FindMove(existing, target, from, to);
  bool crossDevice = false;
  MoveOutcome outcome = posix::MoveNoReplaceAt(from, to, crossDevice);
  if (crossDevice && acrossFileSystems_) {
    outcome = MoveToOtherFileSystem(from, to, existing, target);
  }
  if (ahead_ && outcome.Moved) {
    ahead_->Moved(existing == lastOpenedPath_ ? std::optional(lastOpenedId_) : std::nullopt);
  }
  return outcome;
}

MoveOutcome PosixFileServices::TakeBack(const std::string& moved, const std::string& original) {
  if (std::optional<MoveOutcome> pending = round_.TakeBack(moved, original)) {
    return *pending;
  }
  return Move(moved, original);
}

MoveOutcome PosixFileServices::MoveToOtherFileSystem(posix::PathAt from, posix::PathAt to,
                                                     const std::string& existing,
                                                     const std::string& target) {
  // A move across file systems reports a missing source as the other file system, not as
  // missing: a look at it tells, and tells what it is.
  struct statx source {};
  if (::statx(from.Folder, from.Name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS, &source) != 0) {
    const int error = errno;
    MoveOutcome outcome{false, posix::SystemErrorText(error)};
    outcome.SourceMissing = error == ENOENT || error == ENOTDIR;
    return outcome;
  }
  if (recorder_ != nullptr) {
    recorder_->CopyBegins(existing, target, IdentityOfStamps(source));
  }
  if (S_ISLNK(source.stx_mode)) {
    return WaitForRound(posix::CopyLinkNoReplace(from, to), true, from, to, existing, target);
  }
  return MoveAcross(from, to, existing, target);
}

MoveOutcome PosixFileServices::MoveAcross(posix::PathAt from, posix::PathAt to,
                                          const std::string& existing, const std::string& target) {
  return WaitForRound(posix::CopyNoReplace(from, to), false, from, to, existing, target);
}

MoveOutcome PosixFileServices::WaitForRound(posix::CopyOutcome&& copy, bool link,
                                            posix::PathAt from, posix::PathAt to,
                                            const std::string& existing,
                                            const std::string& target) {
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
  if (!round_.AddMove(std::move(copy), from, existing, target, posix::FileId::Of(made), whyNot)) {
    // Its source could not be kept for removal: the copy goes again, and the file stays.
    ::unlinkat(to.Folder, to.Name, 0);
    return MoveOutcome{false, whyNot};
  }
  MoveOutcome outcome{true, {}};
  outcome.Pending = true;
  return outcome;
}

Settlement PosixFileServices::SettleMoves(bool all) {
  if (round_.Empty() || (!all && !round_.Due())) {
    return {};
  }
  const bool namesChange = round_.HoldsMoves();
  const Settlement settlement = round_.Settle(notice_);
  // Sources left their folders, or went aside and came back: what the thread ahead found there
  // before is looked at again.
  if (ahead_ && namesChange) {
    ahead_->Moved(std::nullopt);
  }
  return settlement;
}

MoveOutcome PosixFileServices::Copy(const std::string& existing, const std::string& target) {
  if (!posix::IsCPath(existing) || !posix::IsCPath(target)) {
    return MoveOutcome{false, posix::SystemErrorText(EINVAL)};
  }
  posix::PathAt from{};
  posix::PathAt to{};
  FindMove(existing, target, from, to);
  posix::CopyOutcome copy = posix::CopyNoReplace(from, to);
  if (copy.StopBatch) {
    throw Exception("cannot copy " + existing + " to " + target + " (" + copy.Result.WhyNot +
                    "), so nothing more is copied");
  }
  MoveOutcome outcome = copy.Result;
  TellMissingFolder(outcome, target);
  // Made durable in rounds as moved files are, so that a write error is still told.
  round_.AddCopy(std::move(copy));
  return outcome;
}

std::optional<FileIdentity> PosixFileServices::IdentityOf(const std::string& path) {
  struct statx file {};
  if (!posix::IsCPath(path) || ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT,
                                       STATX_SIZE | STATX_MTIME, &file) != 0) {
    return std::nullopt;
  }
  return IdentityOfStamps(file);
}

MoveOutcome PosixFileServices::RemoveIfUnchanged(const std::string& path,
                                                 const FileIdentity& identity) {
  if (!posix::IsCPath(path)) {
    return MoveOutcome{false, posix::SystemErrorText(EINVAL)};
  }
  struct statx file {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_SIZE | STATX_MTIME, &file) != 0) {
    const int error = errno;
    MoveOutcome outcome{false, posix::SystemErrorText(error)};
    outcome.SourceMissing = error == ENOENT;
    return outcome;
  }
  // A link is the copy of a link moved to another file system.
  if (!(S_ISREG(file.stx_mode) || S_ISLNK(file.stx_mode)) ||
      !(IdentityOfStamps(file) == identity)) {
    return MoveOutcome{false, "the file changed since it was copied"};
  }
  if (::unlink(path.c_str()) != 0) {
    return MoveOutcome{false, posix::SystemErrorText(errno)};
  }
  return MoveOutcome{true, {}};
}

bool PosixFileServices::RemoveFolderIfEmpty(const std::string& path) {
  return posix::IsCPath(path) && ::rmdir(path.c_str()) == 0;
}

void PosixFileServices::ClearLeftovers(const std::string& target) {
  if (posix::IsCPath(target)) {
    posix::RemoveStalePartial(posix::PathAt{AT_FDCWD, target.c_str()});
  }
}

std::optional<bool> PosixFileServices::SameContent(const std::string& a, const std::string& b,
                                                   std::string& whyNot) {
  if (!posix::IsCPath(a) || !posix::IsCPath(b)) {
    whyNot = posix::SystemErrorText(EINVAL);
    return std::nullopt;
  }
  const std::optional<posix::ContentMatch> match = posix::SameContent(
      posix::PathAt{AT_FDCWD, a.c_str()}, posix::PathAt{AT_FDCWD, b.c_str()}, whyNot);
  if (!match) {
    return std::nullopt;
  }
  // One file under two names is no duplicate of itself: removing either would remove it.
  return *match == posix::ContentMatch::Same;
}

MoveOutcome PosixFileServices::MakeFolder(const std::string& path) {
  if (!posix::IsCPath(path)) {
    return MoveOutcome{false, posix::SystemErrorText(EINVAL)};
  }
  // 0777: the umask takes away what the user keeps from others, as mkdir -p does.
  if (::mkdir(path.c_str(), 0777) != 0) {
    const int error = errno;
    return MoveOutcome{false, posix::SystemErrorText(error), error == EEXIST};
  }
  return MoveOutcome{true, {}};
}

PathKind PosixFileServices::KindOf(const std::string& path) {
  if (!posix::IsCPath(path)) {
    return PathKind::Other;
  }
  struct stat info {};
  // A link to a folder leads into it, as it does for mkdir -p.
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? PathKind::Missing : PathKind::Other;
  }
  return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

void PosixFileServices::FindMove(const std::string& existing, const std::string& target,
                                 posix::PathAt& from, posix::PathAt& to) {
  folder_.FindMove(existing, target, from, to);
  // A target in another folder (a library, dated folders) is found below a folder of its own,
  // held while the targets stay in it. A folder that cannot be opened (not made yet) leaves the
  // whole path, which the move then refuses as the whole path's lookup would.
  int error = 0;
  if (to.Folder == AT_FDCWD && !targetFolder_.Find(target, to, error)) {
    to = posix::PathAt{AT_FDCWD, target.c_str()};
  }
}

void PosixFileServices::EndBatch() {
  // A batch settles its moves before it ends; one that did not leaves them on its own here, and
  // what stops them is told, not raised.
  if (const Settlement settlement = SettleMoves(true); !settlement.Stop.empty() && notice_) {
    notice_(settlement.Stop, true);
  }
  ahead_.reset();
  lastOpenedPath_.clear();
  HeldLocksLetGo();
  folder_.Release();
  targetFolder_.Release();
}

void PosixFileServices::ReadDatesWith(posix::DescriptorDateReader& inTurn,
                                      posix::DescriptorDateReaders more) {
  dateReader_ = &inTurn;
  moreDateReaders_ = std::move(more);
}

std::size_t PosixFileServices::DateThreadsFor(std::size_t processors) {
  return std::min(processors > 1 ? processors - 1 : 0, kMostDateThreads);
}

void PosixFileServices::BeginBatch(const BatchList& list, const DatesWanted* dates) {
  ahead_.reset();
  // Where each file is closed before its move (the window), none is opened before its turn
  // either. One entry has nothing to overlap with, and on one processor the threads would only
  // take turns with the batch, at the cost of their hand-overs.
  const std::size_t processors = ProcessorsForThisProcess();
  if (!pile_ || list.Count() < 2 || processors < 2) {
    return;
  }
  posix::DatesAhead datesAhead;
  if (dates != nullptr && dateReader_ != nullptr && moreDateReaders_) {
    datesAhead =
        posix::DatesAhead{dates, moreDateReaders_, DateThreadsFor(processors), dateReader_};
  }
  try {
    // As many files held ahead as behind, which the pile's capacity already keeps within the
    // open-file limit.
    ahead_ = std::make_unique<posix::OpenAhead>(list, pile_->Capacity(), std::move(datesAhead));
  } catch (const std::system_error&) {
    // No thread to be had: every file is opened in its turn.
  } catch (const std::bad_alloc&) {
    // Nor the memory to start one.
  }
}

bool PosixFileServices::HeldLocksLetGo() {
  if (!pile_ || pile_->Empty()) {
    return false;
  }
  pile_->CloseAll();
  return true;
}

MoveOutcome PosixFileServices::ProbeMove(const std::string& existing, const std::string& target) {
  return posix::ProbeMove(existing, target, acrossFileSystems_);
}

}  // namespace velmora::posix
