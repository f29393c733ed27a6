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
#include "platform/posix/local_stamp.h"
#include "platform/posix/no_replace_move.h"
#include "platform/posix/posix_opened_file.h"
#include "platform/posix/system_error_text.h"

namespace velmora {

namespace {

constexpr char kNotRegularFile[] = "not a regular file";
constexpr char kHeldElsewhere[] = "the file is locked by another program";

LocalStampFields LocalStamp(const struct statx_timestamp& stamp) {
  return posix::LocalStampOf(stamp.tv_sec, stamp.tv_nsec);
}

// The text for a path that is not a regular file; a folder has the system's own word.
std::string NotRegularText(std::uint16_t mode) {
  return S_ISDIR(mode) ? posix::SystemErrorText(EISDIR) : std::string(kNotRegularFile);
}

// A descriptor that closes itself unless handed on.
class Descriptor {
 public:
  explicit Descriptor(int value) : value_(value) {}
  ~Descriptor() {
    if (value_ >= 0) {
      ::close(value_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return value_; }
  int Release() { return std::exchange(value_, -1); }

 private:
  int value_;
};

}  // namespace

PosixFileServices::PosixFileServices() {
  ::tzset();
}

std::unique_ptr<OpenedFile> PosixFileServices::OpenExclusive(const std::string& path,
                                                             std::string& whyNot) {
  if (!posix::IsCPath(path)) {
    whyNot = posix::SystemErrorText(EINVAL);
    return nullptr;
  }
  // Opening a FIFO or a device has effects of its own (a writer waiting on a FIFO wakes up, a
  // tape rewinds), so the type is looked at before the open.
  struct statx kind {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE, &kind) != 0) {
    whyNot = posix::SystemErrorText(errno);
    return nullptr;
  }
  if (!S_ISREG(kind.stx_mode)) {
    whyNot = NotRegularText(kind.stx_mode);
    return nullptr;
  }
  // O_NONBLOCK keeps the open from hanging should the name be swapped for a FIFO meanwhile; the
  // statx of the descriptor below then refuses it.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    whyNot = posix::SystemErrorText(errno);
    return nullptr;
  }
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    whyNot = errno == EWOULDBLOCK ? std::string(kHeldElsewhere) : posix::SystemErrorText(errno);
    return nullptr;
  }
  struct statx stamps {};
  if (::statx(file.Get(), "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_ATIME, &stamps) != 0) {
    whyNot = posix::SystemErrorText(errno);
    return nullptr;
  }
  if (!S_ISREG(stamps.stx_mode)) {
    whyNot = NotRegularText(stamps.stx_mode);
    return nullptr;
  }
  FileStampFields fields;
  if ((stamps.stx_mask & STATX_BTIME) != 0) {
    fields.Creation = LocalStamp(stamps.stx_btime);
  }
  fields.LastWrite = LocalStamp(stamps.stx_mtime);
  fields.LastAccess = LocalStamp(stamps.stx_atime);
  return std::make_unique<posix::PosixOpenedFile>(file.Release(), fields);
}

MoveOutcome PosixFileServices::Move(const std::string& existing, const std::string& target) {
  return posix::MoveNoReplace(existing, target);
}

MoveOutcome PosixFileServices::ProbeMove(const std::string& existing, const std::string& target) {
  return posix::ProbeMove(existing, target);
}

}  // namespace velmora
