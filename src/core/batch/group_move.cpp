#include "core/batch/group_move.h"

#include <exception>

namespace velmora {

namespace {

constexpr char kBearsItsName[] = "it has that name already";
constexpr char kBearsNumberedName[] = "the file bears a numbered form of its new name already";

}  // namespace

const std::vector<GroupFileOutcome>& GroupMove::Move(const FileGroup& group,
                                                     const std::string& newBase) {
  outcomes_.assign(group.Size(), GroupFileOutcome{});
  const std::string entry = group.PathOf(0);
  std::string newEntry = newBase + group.Members.front();
  if (newEntry == entry) {
    // The move is still asked for, and refused: a window names every file the same way, and the
    // file services have the last word on every name.
    const MoveOutcome outcome = files_.Move(entry, newEntry);
    if (!outcome.Moved) {
      KeepAll(group, outcome.TargetExists ? std::string(kBearsItsName) : outcome.WhyNot);
      return outcomes_;
    }
    outcomes_.front() = GroupFileOutcome{true, newEntry, {}};
    return outcomes_;
  }
  if (Try(group, newBase)) {
    return outcomes_;
  }
  if (onCollision_ != CollisionChoice::Suffix || !refusal_.TargetExists) {
    KeptAfterRefusal(group);
    return outcomes_;
  }
  // The number lives in the map, so what this group tried is not tried again by the next one.
  std::uint64_t& number = next_.try_emplace(std::move(newEntry), 1).first->second;
  std::string candidate;
  while (true) {
    candidate.assign(newBase);
    candidate += '-';
    candidate += std::to_string(number);
    if (candidate.size() + group.Members.front().size() == entry.size() &&
        entry.compare(0, candidate.size(), candidate) == 0 &&
        entry.compare(candidate.size(), std::string::npos, group.Members.front()) == 0) {
      // A second run over named files keeps them.
      ++number;
      KeepAll(group, kBearsNumberedName);
      return outcomes_;
    }
    const bool moved = Try(group, candidate);
    ++number;
    if (moved) {
      return outcomes_;
    }
    // A refusal that no number helps (a folder that is missing stays missing for every one), or
    // a group that another program split while it was moved back.
    if (!refusal_.TargetExists || split_) {
      KeptAfterRefusal(group);
      return outcomes_;
    }
  }
}

bool GroupMove::Try(const FileGroup& group, const std::string& newBase) {
  moved_ = 0;
  split_ = false;
  try {
    for (std::size_t index = 0; index < group.Size(); ++index) {
      std::string from = group.PathOf(index);
      std::string to = newBase + group.SuffixOf(index);
      MoveOutcome outcome = files_.Move(from, to);
      if (!outcome.Moved) {
        refusedAt_ = index;
        refusal_ = std::move(outcome);
        outcomes_[index].NewPath = std::move(to);
        MoveBack(group);
        return false;
      }
      outcomes_[index] = GroupFileOutcome{true, std::move(to), {}};
      ++moved_;
    }
  } catch (...) {
    // The error goes on as it came; a refusal to move back has no say beside it.
    try {
      MoveBack(group);
    } catch (...) {
    }
    throw;
  }
  return true;
}

void GroupMove::MoveBack(const FileGroup& group) {
  // The outcomes of the files that cannot go back stay "moved", where they are.
  while (moved_ > 0) {
    const std::size_t index = --moved_;
    if (files_.Move(outcomes_[index].NewPath, group.PathOf(index)).Moved) {
      outcomes_[index].Moved = false;
    } else {
      split_ = true;
    }
  }
}

void GroupMove::KeepAll(const FileGroup& group, const std::string& reason) {
  for (std::size_t index = 0; index < group.Size(); ++index) {
    outcomes_[index] = GroupFileOutcome{false, {}, reason};
  }
}

void GroupMove::KeptAfterRefusal(const FileGroup& group) {
  const std::string refused = group.PathOf(refusedAt_);
  std::string together;  // for the other files of the group
  if (group.Size() > 1) {
    together = "kept with its group, as " + refused + " cannot take the name " +
               outcomes_[refusedAt_].NewPath + " (" + refusal_.WhyNot + ")";
  }
  for (std::size_t index = 0; index < group.Size(); ++index) {
    GroupFileOutcome& outcome = outcomes_[index];
    if (outcome.Moved) {
      continue;
    }
    outcome.WhyNot = index == refusedAt_ ? refusal_.WhyNot : together;
    outcome.NewPath.clear();
  }
}

}  // namespace velmora
