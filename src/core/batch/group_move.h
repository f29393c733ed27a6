#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/batch/file_group.h"
#include "core/batch/file_services.h"

namespace velmora {

// What becomes of a file whose new name is taken: it keeps its own name (the first file wins),
// or it takes the first free numbered name, NAME-1.EXT, NAME-2.EXT, ...
enum class CollisionChoice { Keep, Suffix };

// How each file of a group ended: moved to NewPath, or kept with the reason.
struct GroupFileOutcome {
  bool Moved = false;
  std::string NewPath;
  std::string WhyNot;
};

// Moves the files of a group to one new stem, as one: every file takes the new stem with its own
// suffix, or none moves. The moves are made in the group's order; a refusal in mid-group (a name
// taken, a permission) moves the files already moved back, newest first, and the whole group
// keeps its names. A numbered name is one number for the whole group, the first for which every
// one of its names is free, so that its files keep one stem.
//
// The next number to try is kept per new name for the whole batch: a burst of n shots within one
// second costs about n moves, where probing from 1 for every file would cost n²/2.
class GroupMove {
 public:
  GroupMove(FileServices& files, CollisionChoice onCollision)
      : files_(files), onCollision_(onCollision) {}

  // Moves group to newBase + each file's suffix, where newBase is the target folder and the new
  // stem. The outcomes are in the group's order; they stay valid until the next call. An error
  // raised by a move (a journal that cannot record it) leaves after the files already moved are
  // moved back where they can be; those that cannot stay moved, and the error goes on.
  const std::vector<GroupFileOutcome>& Move(const FileGroup& group, const std::string& newBase);
  // The outcomes of the last Move, also when it raised: the files that stay moved then.
  const std::vector<GroupFileOutcome>& Outcomes() const { return outcomes_; }

 private:
  // One try at newBase: true when every file moved, false when a refusal put them back.
  bool Try(const FileGroup& group, const std::string& newBase);
  void MoveBack(const FileGroup& group);
  void KeepAll(const FileGroup& group, const std::string& reason);
  void KeptAfterRefusal(const FileGroup& group);

  FileServices& files_;
  const CollisionChoice onCollision_;
  std::unordered_map<std::string, std::uint64_t> next_;  // keyed by the entry's taken new path
  std::vector<GroupFileOutcome> outcomes_;
  std::size_t moved_ = 0;  // files of the try at hand moved so far, in order
  std::size_t refusedAt_ = 0;
  MoveOutcome refusal_;
  bool split_ = false;  // a file could not be moved back: the group is no longer whole
};

}  // namespace velmora
