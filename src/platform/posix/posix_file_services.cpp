#include "platform/posix/posix_file_services.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/posix/c_path.h"
#include "platform/posix/no_replace_move.h"
#include "platform/posix/posix_opened_file.h"
#include "platform/posix/regular_file_calls.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_descriptor.h"

namespace velmora {

namespace {

constexpr char kNotRegularFile[] = "not a regular file";
constexpr char kHeldElsewhere[] = "the file is locked by another program";

// The text for a path that is not a regular file; a folder has the system's own word.
std::string NotRegularText(std::uint16_t mode) {
  return S_ISDIR(mode) ? posix::SystemErrorText(EISDIR) : std::string(kNotRegularFile);
}

bool MayRunOnTwoProcessors() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  return ::sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2;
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
  if (!found) {
    found = LookInTurn(file, whyNot);
    if (found) {
      found->Descriptor = OpenAndLock(file, found->Stamps, whyNot);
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
  auto openedFile =
      std::make_unique<posix::PosixOpenedFile>(opened.Get(), fields, pile_ ? &*pile_ : nullptr);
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
    whyNot = NotRegularText(found.Stamps.stx_mode);
    return std::nullopt;
  }
  return found;
}

int PosixFileServices::OpenAndLock(posix::PathAt file, const struct statx& stamps,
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
  folder_.FindMove(existing, target, from, to);
  MoveOutcome outcome = posix::MoveNoReplaceAt(from, to);
  if (ahead_ && outcome.Moved) {
    ahead_->Moved(existing == lastOpenedPath_ ? std::optional(lastOpenedId_) : std::nullopt);
  }
  return outcome;
}

void PosixFileServices::EndBatch() {
  ahead_.reset();
  lastOpenedPath_.clear();
  HeldLocksLetGo();
  folder_.Release();
}

void PosixFileServices::BeginBatch(const BatchList& list) {
  ahead_.reset();
  // Where each file is closed before its move (the window), none is opened before its turn
  // either. One entry has nothing to overlap with, and on one processor the thread would only
  // take turns with the batch, at the cost of its hand-overs.
  if (!pile_ || list.Count() < 2 || !MayRunOnTwoProcessors()) {
    return;
  }
  try {
    // As many files held ahead as behind, which the pile's capacity already keeps within the
    // open-file limit.
    ahead_ = std::make_unique<posix::OpenAhead>(list, pile_->Capacity());
  } catch (const std::system_error&) {
    // No thread to be had: every file is opened in its turn.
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
  return posix::ProbeMove(existing, target);
}

}  // namespace velmora
