#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/batch/file_group.h"
#include "core/naming/system_locale.h"
#include "core/path/path_split.h"
#include "core/ports/file_services.h"

namespace velmora {

// What becomes of a file whose new name is taken: it keeps its own name (the first file wins),
// or it takes the first free numbered name, NAME-1.EXT, NAME-2.EXT, ...
enum class CollisionChoice { Keep, Suffix };

// How a group reaches its new names. The window's batch takes the defaults: each file moved in
// its own folder, a taken name a collision.
struct GroupMoveRules {
  CollisionChoice OnCollision = CollisionChoice::Keep;
  bool Copy = false;         // copies are made, the sources stay
  bool MakeFolders = false;  // the folders a new name leads into are made as needed
  // A taken name whose file holds the same bytes makes the file a duplicate: it keeps its name
  // and is never numbered, so that an import run twice copies nothing the second time.
  bool Duplicates = false;
  // Follows the reason of a file whose new name leads into a missing folder.
  std::string MissingFolderHint;
};

// How each file of a group ended: moved (or copied) to NewPath, or kept with the reason.
struct GroupFileOutcome {
  bool Moved = false;
  std::string NewPath;
  std::string WhyNot;
};

// Moves the files of a group to one new stem, as one: every file takes the new stem with its own
// suffix, or none moves. The moves are made in the group's order; a refusal in mid-group (a name
// taken, a permission) moves the files already moved back, newest first (a copy is removed), and
// the whole group keeps its names. A numbered name is one number for the whole group, the first
// for which every one of its names is free, so that its files keep one stem.
//
// The next number to try is kept per new name for the whole batch: a burst of n shots within one
// second costs about n moves, where probing from 1 for every file would cost n²/2.
class GroupMove {
 public:
  GroupMove(FileServices& files, GroupMoveRules rules, PathSyntax syntax,
            const SystemLocale& locale)
      : moving_(files.Moving()),
        copying_(CopyingOf(files)),
        folders_(FoldersOf(files)),
        rules_(std::move(rules)),
        syntax_(syntax),
        locale_(locale) {}

  // Moves group to newBase + each file's suffix. The first baseFolder bytes of newBase are a
  // folder that exists (the group's own, or the one the batch files into); the rest is the new
  // stem, which may lead into folders of its own. The outcomes are in the group's order; they
  // stay valid until the next call. An error raised by a move (a journal that cannot record it, a
  // full disk) leaves after the files already moved are moved back where they can be; those that
  // cannot stay moved, and the error goes on.
  const std::vector<GroupFileOutcome>& Move(const FileGroup& group, const std::string& newBase,
                                            std::size_t baseFolder);
  // The outcomes of the last Move, also when it raised: the files that stay moved then.
  const std::vector<GroupFileOutcome>& Outcomes() const { return outcomes_; }
  // Whether the group of the last Move moved to another file system and waits for its round:
  // its outcomes are final once the file services have settled it (FileServices::SettleMoves).
  bool Pending() const { return pending_; }
  // The outcomes of a pending group once settled: outcomes as Move gave them for group, made
  // final by settled. A group taken back keeps its names, each file told why; the moves of it
  // that did not wait for the round are taken back too.
  void Settle(const FileGroup& group, std::vector<GroupFileOutcome>& outcomes,
              const SettledGroup& settled);

 private:
  // One try at newBase: true when every file moved, false when a refusal put them back.
  bool Try(const FileGroup& group, const std::string& newBase);
  // The same, where a refusal for a missing folder on the way makes the folders and tries again,
  // or says which folder is missing.
  bool TryWithFolders(const FileGroup& group, const std::string& newBase, std::size_t baseFolder);
  // The folders between baseFolder and the folder of target, the outermost first.
  std::vector<std::string> FoldersOnTheWay(const std::string& target, std::size_t baseFolder) const;
  // Makes the folders on the way to target, or, without MakeFolders, names the first that is
  // missing; false, with refusal_'s reason, when one is missing or no folder.
  bool FoldersReady(const std::string& target, std::size_t baseFolder);
  // Whether the group is a duplicate of the files at newBase: every member found its name taken
  // by a file of the same bytes. Its outcomes then say so, and name each sidecar that differs
  // from the one there (or cannot be compared with it).
  bool KeptAsDuplicate(const FileGroup& group, const std::string& newBase);
  MoveOutcome MoveOne(const std::string& from, const std::string& to);
  void MoveBack(const FileGroup& group);
  void KeepAll(const FileGroup& group, const std::string& reason);
  void KeptAfterRefusal(const FileGroup& group);

  FileMoving& moving_;
  FileCopying& copying_;
  FolderMaking& folders_;
  const GroupMoveRules rules_;
  const PathSyntax syntax_;
  const SystemLocale& locale_;
  std::unordered_map<std::string, std::uint64_t> next_;  // keyed by the entry's taken new path
  std::vector<GroupFileOutcome> outcomes_;
  std::vector<std::string> paths_;  // of the group's files, made once a Move, storage kept
  std::size_t moved_ = 0;           // files of the try at hand moved so far, in order
  std::size_t refusedAt_ = 0;
  MoveOutcome refusal_;
  bool split_ = false;  // a file could not be moved back: the group is no longer whole
  bool pending_ = false;
};

}  // namespace velmora
