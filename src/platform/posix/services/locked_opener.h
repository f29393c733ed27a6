#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/ports/batch_list.h"
#include "core/ports/file_opening.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/services/descriptor_pile.h"
#include "platform/posix/services/open_ahead.h"
#include "platform/posix/services/posix_opened_file.h"
#include "platform/posix/time/local_time_cache.h"

namespace velmora::posix {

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

// The files a batch opens: only a regular file (a symbolic link to one is followed), found so by
// the statx that reads its stamps before it is opened, so that a FIFO, a device or a folder can
// neither block the batch nor notice it; then opened and locked with an exclusive flock, its
// stamps in local time by the rules at each stamp's date. A run of entries in one folder
// resolves the folder once, held until an entry of another folder comes or the batch ends.
//
// Its invariant: every lock it holds is this batch's (a file handed out, a descriptor on the
// pile, a file opened ahead), and a lock in the way of an entry is let go of when it is the
// batch's own, so the batch never keeps a file from itself. With LockHold::ThroughMove the
// batch's next entries are opened ahead by a thread of its own (OpenAhead), whose answers are
// taken only while they still hold.
class LockedOpener {
 public:
  // Reads the time zone (TZ, else /etc/localtime) once, as the stamps of every batch use it.
  explicit LockedOpener(LockHold hold);

  // The file at path: taken from the thread ahead when it is the next entry (inTurn), else
  // opened now. Null, with whyNot, when it is no regular file or cannot be opened and locked.
  std::unique_ptr<OpenedFile> Open(const std::string& path, bool inTurn, std::string& whyNot);

  // Where a move finds its two names: below the folder held for the entries, where they lie
  // in it (HeldFolder::FindMove).
  void FindMove(const std::string& existing, const std::string& target, PathAt& from, PathAt& to) {
    folder_.FindMove(existing, target, from, to);
  }
  // A move of the batch succeeded: of existing, or, where names left their folders otherwise
  // (sources of a round), of none. What the thread ahead found before is looked at again.
  void Moved(const std::string& existing);
  void NamesChanged();

  // The date taken of a file opened is read through its descriptor: by inTurn on the batch's
  // thread, which the caller keeps for the opener's life, and ahead of the batch by readers that
  // more makes, one for each thread. Without them it is left to the PhotoDateService the batch
  // asks.
  void ReadDatesWith(DescriptorDateReader& inTurn, DescriptorDateReaders more);
  // How many threads read dates ahead for a process that may run on processors of them: one
  // fewer than those (the batch's own thread takes one), none on one.
  static std::size_t DateThreadsFor(std::size_t processors);

  // With LockHold::ThroughMove, the batch's next entries are opened ahead while it moves the
  // ones before, and with dates wanted and readers given, their dates are read by as many more
  // threads as the processors allow. With WhileOpened, each is opened in its turn.
  void BeginBatch(const BatchList& list, const DatesWanted* dates);
  // Ends the threads ahead, lets go of every lock and of the folder held.
  void EndBatch();

 private:
  // The statx of the file in hand, found a regular file (not yet opened: Descriptor is -1).
  std::optional<LockedFile> LookInTurn(PathAt file, std::string& whyNot);
  // The open and flock of the file that stamps found, with their retries; -1 when refused.
  // inTurn: it is the batch's next entry, not another file of the entry's group.
  int OpenAndLock(PathAt file, const struct statx& stamps, bool inTurn, std::string& whyNot);
  // Closes the descriptors that hold this batch's locks past their moves; false when none were.
  bool HeldLocksLetGo();

  LocalTimeCache localTime_;
  DescriptorDateReader* dateReader_ = nullptr;
  DescriptorDateReaders moreDateReaders_;
  OpenFileIds openFiles_;  // the files handed out and not yet destroyed
  HeldFolder folder_;
  std::optional<DescriptorPile> pile_;  // for LockHold::ThroughMove
  // The file last handed out, for the moves that follow; kept while files are opened ahead.
  std::string lastOpenedPath_;
  FileId lastOpenedId_;
  std::unique_ptr<OpenAhead> ahead_;  // last: it ends before the rest goes
};

}  // namespace velmora::posix
