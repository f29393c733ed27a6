#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/batch/file_services.h"
#include "platform/posix/descriptor_pile.h"
#include "platform/posix/held_folder.h"
#include "platform/posix/local_time_cache.h"
#include "platform/posix/open_ahead.h"

namespace velmora {

// The file services over Linux calls. Only a regular file is opened (a symbolic link to one is
// followed); a FIFO, a device or a folder is refused before it is opened, so none can block the
// batch or notice it. The stamps are statx's birth, modification and access times in local time
// by the rules at each stamp's date. A move never replaces a file.
//
// A run of entries in one folder resolves the folder once: the calls name the file relative to
// the folder's descriptor, which is held until an entry of another folder comes or the batch ends.
class PosixFileServices final : public FileServices {
 public:
  // How long a file's lock lasts.
  enum class LockHold {
    // Until the opened file is destroyed, before its move is tried: as the window does it.
    WhileOpened,
    // Past its move, until a few dozen files later or the batch's end, when the descriptors are
    // closed together: a system call fewer a file, and no other program can take the lock
    // between the look at the file and its move. A later entry that finds its file locked
    // first lets go of the batch's own locks, so a file listed twice, or by two of its names,
    // is never kept for a lock of this batch.
    ThroughMove,
  };

  // Reads the time zone (TZ, else /etc/localtime) once, as the stamps of every batch use it.
  explicit PosixFileServices(LockHold hold = LockHold::WhileOpened);

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override;
  MoveOutcome Move(const std::string& existing, const std::string& target) override;
  // With LockHold::ThroughMove, the batch's next entries are opened ahead by a thread of its own
  // (see OpenAhead) while it moves the ones before. With WhileOpened, each is opened in its turn.
  void BeginBatch(const BatchList& list) override;
  void EndBatch() override;

  // What Move would answer now, without moving anything: for a dry run.
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target);

 private:
  // The file at path, taken from the thread ahead when it is the next entry (inTurn).
  std::unique_ptr<OpenedFile> Open(const std::string& path, bool inTurn, std::string& whyNot);
  // The statx of the file in hand, found a regular file (not yet opened: Descriptor is -1).
  std::optional<posix::LockedFile> LookInTurn(posix::PathAt file, std::string& whyNot);
  // The open and flock of the file that stamps found, with their retries; -1 when refused.
  int OpenAndLock(posix::PathAt file, const struct statx& stamps, std::string& whyNot);
  // Closes the descriptors that hold this batch's locks past their moves; false when none were.
  bool HeldLocksLetGo();

  posix::LocalTimeCache localTime_;
  posix::HeldFolder folder_;
  std::optional<posix::DescriptorPile> pile_;  // for LockHold::ThroughMove
  // The file last handed out, for the moves that follow; kept while files are opened ahead.
  std::string lastOpenedPath_;
  posix::FileId lastOpenedId_;
  std::unique_ptr<posix::OpenAhead> ahead_;  // last: it ends before the rest goes
};

}  // namespace velmora
