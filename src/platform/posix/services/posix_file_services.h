#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/file_services.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/services/descriptor_pile.h"
#include "platform/posix/services/open_ahead.h"
#include "platform/posix/services/posix_opened_file.h"
#include "platform/posix/time/local_time_cache.h"
#include "platform/posix/transfer/cross_disk_round.h"

namespace velmora::posix {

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
  MoveOutcome TakeBack(const std::string& moved, const std::string& original) override;
  MoveOutcome Copy(const std::string& existing, const std::string& target) override;
  std::optional<FileIdentity> IdentityOf(const std::string& path) override;
  MoveOutcome RemoveIfUnchanged(const std::string& path, const FileIdentity& identity) override;
  MoveOutcome MakeFolder(const std::string& path) override;
  bool RemoveFolderIfEmpty(const std::string& path) override;
  void ClearLeftovers(const std::string& target) override;
  PathKind KindOf(const std::string& path) override;
  std::optional<bool> SameContent(const std::string& a, const std::string& b,
                                  std::string& whyNot) override;
  bool EndGroup() override { return round_.EndGroup(); }
  // Settles the round of the moves and copies across file systems (CrossDiskRound).
  Settlement SettleMoves(bool all) override;
  void RecordMovesAcrossWith(MoveAcrossRecorder* recorder) override { recorder_ = recorder; }
  // With LockHold::ThroughMove, the batch's next entries are opened ahead by a thread of its own
  // (see OpenAhead) while it moves the ones before, and with dates wanted and readers given
  // (ReadDatesWith), their dates are read by as many more as the processors allow. With
  // WhileOpened, each is opened in its turn.
  void BeginBatch(const BatchList& list, const DatesWanted* dates) override;
  void EndBatch() override;

  // What Move would answer now, without moving anything: for a dry run.
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target);

  // What a run is told beside the answers to its calls: a source kept beside its copy, or copies
  // that could not be made durable after the batch's end had come (error).
  using Notice = std::function<void(const std::string& text, bool error)>;

  // A move between two file systems copies the file (CopyNoReplace) and removes the source once
  // its copy is durable, in rounds of many files (CrossDiskRound), each group's sources
  // together; the rest of the batch goes on meanwhile, and the move is pending until the batch
  // settles its round. A symbolic link is made anew at the target with the same text, as mv
  // makes it. Without this, as for the window, a move between file systems is refused as
  // rename(2) refuses it.
  void MoveAcrossFileSystems() { acrossFileSystems_ = true; }
  void TellNotices(Notice notice) { notice_ = std::move(notice); }

  // The date taken of a file opened (OpenedFile::TakenAt) is read through its descriptor: by
  // inTurn on the batch's thread, which the caller keeps for the services' life, and ahead of
  // the batch by readers that more makes, one for each thread. Without them it is left to the
  // PhotoDateService the batch asks.
  void ReadDatesWith(posix::DescriptorDateReader& inTurn, posix::DescriptorDateReaders more);

  // How many threads read dates ahead for a process that may run on processors of them: one
  // fewer than those (the batch's own thread takes one), none on one.
  static std::size_t DateThreadsFor(std::size_t processors);

 private:
  // The file at path, taken from the thread ahead when it is the next entry (inTurn).
  std::unique_ptr<OpenedFile> Open(const std::string& path, bool inTurn, std::string& whyNot);
  // The statx of the file in hand, found a regular file (not yet opened: Descriptor is -1).
  std::optional<posix::LockedFile> LookInTurn(posix::PathAt file, std::string& whyNot);
  // The open and flock of the file that stamps found, with their retries; -1 when refused.
  // inTurn: it is the batch's next entry, not another file of the entry's group.
  int OpenAndLock(posix::PathAt file, const struct statx& stamps, bool inTurn, std::string& whyNot);
  // Closes the descriptors that hold this batch's locks past their moves; false when none were.
  bool HeldLocksLetGo();
  // Where a move or a copy finds its two names.
  void FindMove(const std::string& existing, const std::string& target, posix::PathAt& from,
                posix::PathAt& to);
  // A move between file systems: what the source is, told to the recorder, then its copy.
  MoveOutcome MoveToOtherFileSystem(posix::PathAt from, posix::PathAt to,
                                    const std::string& existing, const std::string& target);
  // The copy of a regular file, and the source's removal left to the round.
  MoveOutcome MoveAcross(posix::PathAt from, posix::PathAt to, const std::string& existing,
                         const std::string& target);
  // The copy made of a move across file systems (a symbolic link made anew where link): its
  // source waits for the round. One that cannot be made for any file (a full disk) raises.
  MoveOutcome WaitForRound(posix::CopyOutcome&& copy, bool link, posix::PathAt from,
                           posix::PathAt to, const std::string& existing,
                           const std::string& target);

  posix::LocalTimeCache localTime_;
  posix::DescriptorDateReader* dateReader_ = nullptr;
  posix::DescriptorDateReaders moreDateReaders_;
  posix::OpenFileIds openFiles_;  // the files handed out and not yet destroyed
  posix::HeldFolder folder_;
  posix::HeldFolder targetFolder_;             // of targets outside the held folder
  std::optional<posix::DescriptorPile> pile_;  // for LockHold::ThroughMove
  // The file last handed out, for the moves that follow; kept while files are opened ahead.
  std::string lastOpenedPath_;
  posix::FileId lastOpenedId_;
  bool acrossFileSystems_ = false;
  Notice notice_;
  MoveAcrossRecorder* recorder_ = nullptr;
  posix::CrossDiskRound round_;
  std::unique_ptr<posix::OpenAhead> ahead_;  // last: it ends before the rest goes
};

}  // namespace velmora::posix
