#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/transfer/file_copy.h"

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
//
// The sources of a group (EndGroup) leave together or not at all. Each is first renamed to a
// hidden name in its own folder (LeavingNameFor), without replacing: that succeeds exactly when
// its removal would (the same folder's write permission, sticky bit, immutable or append-only
// file), and the file is then checked under the name no one else uses. Only once every source
// of the group stands so are they removed; if one cannot, the others are renamed back first. A
// kill in between leaves a source under its hidden name, whole, with its copy durable.
class SyncRound {
 public:
  struct Limits {
    std::size_t Files = 64;
    std::uint64_t Bytes = std::uint64_t{256} << 20;
  };

  // The group of a source that no EndGroup took.
  static constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);

  struct Removal {
    std::size_t Tag = 0;  // as given to AddMove
    std::size_t Group = kNoGroup;
    bool Removed = false;
    // Why the source stays, in the system's words where they apply; empty for a source that
    // could leave but stays with its group.
    std::string WhyNot;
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

  // The moves added since the last EndGroup are one group: their sources leave together. Moves
  // no EndGroup took leave each on its own. False when there were none.
  bool EndGroup();

  // The round has reached its limits: time to Flush.
  bool Due() const { return files_ >= limits_.Files || bytes_ >= limits_.Bytes; }
  bool Empty() const { return files_ == 0; }

  // Syncs every file system of the round's copies, then, only if all of them synced, removes
  // the sources of its moves, each after a check that it is still the file that was copied, a
  // group's together. The round is then empty, whatever came of it. A round destroyed without a
  // Flush removes nothing.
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
    std::size_t Group = kNoGroup;
  };
  // A source of a group on its way out: renamed to Hidden, or, where it could not be (the file
  // system knows no rename that never replaces, or the hidden name is taken), left under its
  // name to be removed first.
  struct Leaving {
    const Source* Of;
    std::string Hidden;
    bool Renamed = false;
  };

  void Keep(UniqueDescriptor copy, std::uint64_t size);
  // The index in folders_ of the folder that descriptor (or AT_FDCWD) stands for; false when it
  // cannot be held.
  bool HoldFolder(int descriptor, std::size_t& index, std::string& whyNot);
  void RemoveSource(const Source& source, Removal& removal) const;
  // Removes the sources [first, last) of one group together, their removals at the same places
  // of removals.
  void RemoveGroup(std::size_t first, std::size_t last, Removal* removals) const;
  // Renames the source to its hidden name and checks it there; false, with why, when it cannot
  // leave (it is then under its own name again).
  bool SetAside(Leaving& leaving, std::string& why) const;
  // Gives a source set aside its own name back; false when the name was taken meanwhile.
  bool PutBack(const Leaving& leaving) const;

  Limits limits_;
  std::vector<Device> devices_;
  std::vector<Folder> folders_;
  std::vector<Source> sources_;
  std::size_t files_ = 0;
  std::uint64_t bytes_ = 0;
  std::size_t groups_ = 0;  // ended so far, for the next group's number
};

// The hidden name a source of a group takes below its folder while it leaves: its folder part,
// then "." + its last name + ".velmora-leaving" (HiddenNameBeside).
std::string LeavingNameFor(const std::string& name);

}  // namespace velmora::posix
