#include "platform/posix/posix_file_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

#include "platform/posix/c_path.h"
#include "platform/posix/no_replace_move.h"
#include "platform/posix/posix_opened_file.h"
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
  // Opening a FIFO or a device has effects of its own (a writer waiting on a FIFO wakes up, a
  // tape rewinds), so the type is looked at before the open, by the same call that reads the
  // stamps. Should the name be swapped for a FIFO or a terminal in between, O_NONBLOCK keeps the
  // open from hanging and O_NOCTTY keeps the terminal from becoming ours; the move that follows
  // goes by the name anyway, as every move does.
  struct statx stamps {};
  if (::statx(file.Folder, file.Name, AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_ATIME, &stamps) != 0) {
    whyNot = posix::SystemErrorText(errno);
    return nullptr;
  }
  if (!S_ISREG(stamps.stx_mode)) {
    whyNot = NotRegularText(stamps.stx_mode);
    return nullptr;
  }
  constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int descriptor = ::openat(file.Folder, file.Name, kOpenFlags);
  if (descriptor < 0 && (errno == EMFILE || errno == ENFILE) && HeldLocksLetGo()) {
    descriptor = ::openat(file.Folder, file.Name, kOpenFlags);
  }
  if (descriptor < 0) {
    whyNot = posix::SystemErrorText(errno);
    return nullptr;
  }
  posix::UniqueDescriptor opened(descriptor);
  // The lock in the way may be this batch's own, on the same file by an earlier entry.
  int locked = ::flock(opened.Get(), LOCK_EX | LOCK_NB);
  if (locked != 0 && errno == EWOULDBLOCK && HeldLocksLetGo()) {
    locked = ::flock(opened.Get(), LOCK_EX | LOCK_NB);
  }
  if (locked != 0) {
    whyNot = errno == EWOULDBLOCK ? std::string(kHeldElsewhere) : posix::SystemErrorText(errno);
    return nullptr;
  }
  FileStampFields fields;
  if ((stamps.stx_mask & STATX_BTIME) != 0) {
    fields.Creation = localTime_.LocalStampOf(stamps.stx_btime.tv_sec, stamps.stx_btime.tv_nsec);
  }
  fields.LastWrite = localTime_.LocalStampOf(stamps.stx_mtime.tv_sec, stamps.stx_mtime.tv_nsec);
  fields.LastAccess = localTime_.LocalStampOf(stamps.stx_atime.tv_sec, stamps.stx_atime.tv_nsec);
  return std::make_unique<posix::PosixOpenedFile>(opened.Release(), fields,
                                                  pile_ ? &*pile_ : nullptr);
}

MoveOutcome PosixFileServices::Move(const std::string& existing, const std::string& target) {
  if (!posix::IsCPath(existing) || !posix::IsCPath(target)) {
    return MoveOutcome{false, posix::SystemErrorText(EINVAL)};
  }
  posix::PathAt from{};
  posix::PathAt to{};
  folder_.FindMove(existing, target, from, to);
  return posix::MoveNoReplaceAt(from, to);
}

void PosixFileServices::EndBatch() {
  HeldLocksLetGo();
  folder_.Release();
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
