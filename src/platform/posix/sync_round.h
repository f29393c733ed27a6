#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/file_copy.h"
#include "platform/posix/held_folder.h"
#include "platform/posix/regular_file_calls.h"
#include "platform/posix/unique_descriptor.h"

namespace velmora::posix {

// Copies made durable together, and the sources of moves removed only then. A move across file
// systems lets go of its source once the copy's data and the folder entry that names it are on
// the disk; a round does that for many copies at once with one syncfs for each file system they
// were written to, where an fdatasync of each copy and an fsync of each folder would wait for
// the disk once or twice a file (git's core.fsyncMethod=batch groups its objects the same way).
//
// syncfs reports a write-back error that happened on its file system since the descriptor it is
// given was opened; the round keeps, for each file system, the descriptor of its first copy
// there, opened before any of the round's data went out.
//
// A round is due after Limits::Files copies or Limits::Bytes copied, whichever comes first: the
// sync then waits for a bounded amount of dirty data, and a kill or a full disk finds at most
// one round's sources not yet removed (each of them whole beside its whole copy).
class SyncRound {
 public:
  struct Limits {
    std::size_t Files = 64;
    std::uint64_t Bytes = std::uint64_t{256} << 20;
  };

  struct Removal {
    std::size_t Tag = 0;  // as given to AddMove
    bool Removed = false;
    std::string WhyNot;  // why the source stays, in the system's words where they apply
  };

  struct Result {
    // Every file system of the round synced. Else WhyNot says why, no source was removed, and
    // the batch must stop: a copy may not be on the disk.
    bool Durable = false;
    std::string WhyNot;
    std::vector<Removal> Removals;  // one for each move of the round, in the order added
  };

  SyncRound() : SyncRound(Limits{}) {}
  explicit SyncRound(Limits limits);

  // A copy whose source stays (a copy, not a move): made durable with the round, so that a
  // write-back error is still told. Takes the outcome's descriptor; a refused copy is ignored.
  void AddCopy(CopyOutcome&& copy);

  // A copy whose source is removed once the copy is durable: source is where the batch found it
  // (the folder descriptor is duplicated, the name copied), tag the caller's number for it,
  // given back in its Removal. The source goes only while it is still the file copied
  // (CopiedSource). False, with whyNot, for a refused copy (its source must stay), and when the
  // round cannot hold the source's folder (no descriptor left): the copy is then kept for the
  // round all the same, and the source stays.
  bool AddMove(CopyOutcome&& copy, PathAt source, std::size_t tag, std::string& whyNot);

  // Takes the move of tag out of the round: its source stays, whatever the Flush. The copy
  // itself is the caller's to remove (a group that could not keep it).
  void Withdraw(std::size_t tag);

  // The round has reached its limits: time to Flush.
  bool Due() const { return files_ >= limits_.Files || bytes_ >= limits_.Bytes; }
  bool Empty() const { return files_ == 0; }

  // Syncs every file system of the round's copies, then, only if all of them synced, removes
  // the sources of its moves, each after a check that it is still the file that was copied. The
  // round is then empty, whatever came of it. A round destroyed without a Flush removes nothing.
  Result Flush();

 private:
  struct Device {
    std::uint32_t Major;
    std::uint32_t Minor;
    UniqueDescriptor Descriptor;
  };
  struct Folder {
    FileId Id;
    UniqueDescriptor Descriptor;
  };
  struct Source {
    std::size_t Folder;  // in folders_
    std::string Name;
    CopiedSource Copied;
    std::size_t Tag;
  };

  void Keep(UniqueDescriptor copy, std::uint64_t size);
  // The index in folders_ of the folder that descriptor (or AT_FDCWD) stands for; false when it
  // cannot be held.
  bool HoldFolder(int descriptor, std::size_t& index, std::string& whyNot);
  void RemoveSource(const Source& source, Removal& removal) const;

  Limits limits_;
  std::vector<Device> devices_;
  std::vector<Folder> folders_;
  std::vector<Source> sources_;
  std::size_t files_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace velmora::posix
