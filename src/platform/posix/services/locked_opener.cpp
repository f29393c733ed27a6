#include "platform/posix/services/locked_opener.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>
#include <system_error>
#include <utility>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/base/unique_descriptor.h"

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

// The C library reads the zone first, so that the cache reads the one it reads.
LocalTimeCache ZoneAsTheLibraryReadsIt() {
  ::tzset();
  return LocalTimeCache();
}

}  // namespace

LockedOpener::LockedOpener(LockHold hold) : localTime_(ZoneAsTheLibraryReadsIt()) {
  if (hold == LockHold::ThroughMove) {
    pile_.emplace(DescriptorPile::CapacityForThisProcess());
  }
}

std::unique_ptr<OpenedFile> LockedOpener::Open(const std::string& path, bool inTurn,
                                               std::string& whyNot) {
  if (!IsCPath(path)) {
    whyNot = SystemErrorText(EINVAL);
    return nullptr;
  }
  PathAt file{};
  int error = 0;
  if (!folder_.Find(path, file, error)) {
    whyNot = SystemErrorText(error);
    return nullptr;
  }
  std::optional<LockedFile> found;
  if (ahead_ && inTurn) {
    found = ahead_->Take(path);
  }
  PosixOpenedFile::DateSource date;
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
  UniqueDescriptor opened(found->Descriptor);
  const struct statx& stamps = found->Stamps;
  if (ahead_) {
    lastOpenedPath_ = path;
    lastOpenedId_ = FileId::Of(stamps);
  }
  FileStampFields fields;
  if ((stamps.stx_mask & STATX_BTIME) != 0) {
    fields.Creation = localTime_.LocalStampOf(stamps.stx_btime.tv_sec, stamps.stx_btime.tv_nsec);
  }
  fields.LastWrite = localTime_.LocalStampOf(stamps.stx_mtime.tv_sec, stamps.stx_mtime.tv_nsec);
  fields.LastAccess = localTime_.LocalStampOf(stamps.stx_atime.tv_sec, stamps.stx_atime.tv_nsec);
  auto openedFile =
      std::make_unique<PosixOpenedFile>(opened.Get(), fields, pile_ ? &*pile_ : nullptr,
                                        std::move(date), &openFiles_, FileId::Of(stamps));
  opened.Release();
  return openedFile;
}

std::optional<LockedFile> LockedOpener::LookInTurn(PathAt file, std::string& whyNot) {
  // Opening a FIFO or a device has effects of its own (a writer waiting on a FIFO wakes up, a
  // tape rewinds), so the type is looked at before the open, by the same call that reads the
  // stamps. Should the name be swapped for a FIFO or a terminal in between, the open neither
  // hangs nor takes the terminal; the move that follows goes by the name anyway, as every move
  // does.
  LockedFile found;
  if (const int error = StatxStamps(file, found.Stamps); error != 0) {
    whyNot = SystemErrorText(error);
    return std::nullopt;
  }
  if (!S_ISREG(found.Stamps.stx_mode)) {
    whyNot = NotRegularFileText(found.Stamps.stx_mode);
    return std::nullopt;
  }
  return found;
}

int LockedOpener::OpenAndLock(PathAt file, const struct statx& stamps, bool inTurn,
                              std::string& whyNot) {
  int descriptor = OpenForLock(file);
  int openError = descriptor < 0 ? errno : 0;
  if ((openError == EMFILE || openError == ENFILE) && HeldLocksLetGo()) {
    descriptor = OpenForLock(file);
    openError = descriptor < 0 ? errno : 0;
  }
  if (descriptor < 0) {
    whyNot = SystemErrorText(openError);
    return -1;
  }
  UniqueDescriptor opened(descriptor);
  // The lock in the way may be this batch's own: on the same file by an earlier entry, or by a
  // later one opened ahead.
  int lockError = LockExclusive(descriptor) ? 0 : errno;
  if (lockError == EWOULDBLOCK) {
    // The thread ahead is held meanwhile: a lock it took on this file between the letting go and
    // the second try would keep the file for nothing.
    if (ahead_) {
      ahead_->Pause();
    }
    const bool aheadLetGo = ahead_ && ahead_->LetGo(FileId::Of(stamps));
    if (HeldLocksLetGo() || aheadLetGo) {
      lockError = LockExclusive(descriptor) ? 0 : errno;
    }
    if (ahead_) {
      ahead_->Resume();
    }
    // Still held, by a file of the entry's group that the batch has open under another of its
    // names (two names of a pair that are one file): its lock is the batch's as much as a lock
    // of this one would be, and the batch, which used to close the first before it opened the
    // second, took the second then.
    const FileId id = FileId::Of(stamps);
    if (lockError == EWOULDBLOCK && !inTurn &&
        std::find(openFiles_.begin(), openFiles_.end(), id) != openFiles_.end()) {
      lockError = 0;
    }
  }
  if (lockError != 0) {
    whyNot = lockError == EWOULDBLOCK ? std::string(kHeldElsewhere) : SystemErrorText(lockError);
    return -1;
  }
  return opened.Release();
}

void LockedOpener::ReadDatesWith(DescriptorDateReader& inTurn, DescriptorDateReaders more) {
  dateReader_ = &inTurn;
  moreDateReaders_ = std::move(more);
}

std::size_t LockedOpener::DateThreadsFor(std::size_t processors) {
  return std::min(processors > 1 ? processors - 1 : 0, kMostDateThreads);
}

void LockedOpener::BeginBatch(const BatchList& list, const DatesWanted* dates) {
  ahead_.reset();
  // Where each file is closed before its move (the window), none is opened before its turn
  // either. One entry has nothing to overlap with, and on one processor the threads would only
  // take turns with the batch, at the cost of their hand-overs.
  const std::size_t processors = ProcessorsForThisProcess();
  if (!pile_ || list.Count() < 2 || processors < 2) {
    return;
  }
  DatesAhead datesAhead;
  if (dates != nullptr && dateReader_ != nullptr && moreDateReaders_) {
    datesAhead = DatesAhead{dates, moreDateReaders_, DateThreadsFor(processors), dateReader_};
  }
  try {
    // As many files held ahead as behind, which the pile's capacity already keeps within the
    // open-file limit.
    ahead_ = std::make_unique<OpenAhead>(list, pile_->Capacity(), std::move(datesAhead));
  } catch (const std::system_error&) {
    // No thread to be had: every file is opened in its turn.
  } catch (const std::bad_alloc&) {
    // Nor the memory to start one.
  }
}

bool LockedOpener::HeldLocksLetGo() {
  if (!pile_ || pile_->Empty()) {
    return false;
  }
  pile_->CloseAll();
  return true;
}

void LockedOpener::Moved(const std::string& existing) {
  if (ahead_) {
    ahead_->Moved(existing == lastOpenedPath_ ? std::optional(lastOpenedId_) : std::nullopt);
  }
}

void LockedOpener::NamesChanged() {
  if (ahead_) {
    ahead_->Moved(std::nullopt);
  }
}

void LockedOpener::EndBatch() {
  ahead_.reset();
  lastOpenedPath_.clear();
  HeldLocksLetGo();
  folder_.Release();
}

}  // namespace velmora::posix
