#include "core/batch/group_move.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace velmora {

namespace {

constexpr char kBearsItsName[] = "it has that name already";
constexpr char kBearsNumberedName[] = "the file bears a numbered form of its new name already";

// Whether path is base followed by suffix.
bool IsPathOf(const std::string& path, std::string_view base, std::string_view suffix) {
  return path.size() == base.size() + suffix.size() && path.compare(0, base.size(), base) == 0 &&
         path.compare(base.size(), std::string::npos, suffix) == 0;
}

}  // namespace

const std::vector<GroupFileOutcome>& GroupMove::Move(const FileGroup& group,
                                                     const std::string& newBase,
                                                     std::size_t baseFolder) {
  outcomes_.assign(group.Size(), GroupFileOutcome{});
  paths_.resize(group.Size());
  for (std::size_t index = 0; index < group.Size(); ++index) {
    group.AssignPathOf(index, paths_[index]);
  }
  const std::string& entry = paths_.front();
  if (IsPathOf(entry, newBase, group.Members.front())) {
    // The move to the name it bears is still asked for, and refused: a window names every file
    // the same way, and the file services have the last word on every name.
    const MoveOutcome outcome = MoveOne(entry, entry);
    if (!outcome.Moved) {
      KeepAll(group, outcome.TargetExists ? std::string(kBearsItsName) : outcome.WhyNot);
      return outcomes_;
    }
    outcomes_.front() = GroupFileOutcome{true, entry, {}};
    return outcomes_;
  }
  if (TryWithFolders(group, newBase, baseFolder)) {
    return outcomes_;
  }
  if (refusal_.TargetExists && KeptAsDuplicate(group, newBase)) {
    return outcomes_;
  }
  if (rules_.OnCollision != CollisionChoice::Suffix || !refusal_.TargetExists || split_) {
    KeptAfterRefusal(group);
    return outcomes_;
  }
  // The number lives in the map, so what this group tried is not tried again by the next one.
  std::uint64_t& number = next_.try_emplace(newBase + group.Members.front(), 1).first->second;
  std::string candidate;
  while (true) {
    candidate.assign(newBase);
    candidate += '-';
    candidate += std::to_string(number);
    if (IsPathOf(entry, candidate, group.Members.front())) {
      // A second run over named files keeps them.
      ++number;
      KeepAll(group, kBearsNumberedName);
      return outcomes_;
    }
    const bool moved = TryWithFolders(group, candidate, baseFolder);
    ++number;
    if (moved) {
      return outcomes_;
    }
    if (refusal_.TargetExists && KeptAsDuplicate(group, candidate)) {
      return outcomes_;
    }
    // A refusal that no number helps (a folder that cannot be made stays missing for every
    // one), or a group that another program split while it was moved back.
    if (!refusal_.TargetExists || split_) {
      KeptAfterRefusal(group);
      return outcomes_;
    }
  }
}

bool GroupMove::TryWithFolders(const FileGroup& group, const std::string& newBase,
                               std::size_t baseFolder) {
  if (Try(group, newBase)) {
    return true;
  }
  if (!refusal_.FolderMissing || split_) {
    return false;
  }
  // Every file of the group goes into one folder, the first file's. Where every folder on the
  // way stands after all, what refused the move stands too.
  if (!FoldersReady(newBase + group.SuffixOf(0), baseFolder) || !rules_.MakeFolders) {
    return false;
  }
  return Try(group, newBase);
}

std::vector<std::string> GroupMove::FoldersOnTheWay(const std::string& target,
                                                    std::size_t baseFolder) const {
  std::vector<std::string> folders;
  // Each folder part ends in its delimiter, one byte on every system; without it, it names the
  // folder.
  std::string_view folder = FolderPart(target, syntax_, locale_);
  while (folder.size() > baseFolder) {
    folder.remove_suffix(1);
    folders.emplace_back(folder);
    folder = FolderPart(folder, syntax_, locale_);
  }
  std::reverse(folders.begin(), folders.end());
  return folders;
}

bool GroupMove::FoldersReady(const std::string& target, std::size_t baseFolder) {
  for (const std::string& folder : FoldersOnTheWay(target, baseFolder)) {
    PathKind kind = folders_.KindOf(folder);
    if (kind == PathKind::Missing && rules_.MakeFolders) {
      const MoveOutcome made = folders_.MakeFolder(folder);
      if (made.Moved) {
        continue;
      }
      // Another program may have made it just now.
      kind = folders_.KindOf(folder);
      if (kind != PathKind::Folder && kind != PathKind::Other) {
        refusal_.WhyNot = "cannot make the folder " + folder + " (" + made.WhyNot + ")";
        return false;
      }
    }
    if (kind == PathKind::Missing) {
      refusal_.WhyNot = "the folder " + folder + " does not exist" + rules_.MissingFolderHint;
      return false;
    }
    if (kind == PathKind::Other) {
      refusal_.WhyNot = folder + ", on the way to the new name, is no folder";
      return false;
    }
  }
  // Every folder stands: what refused the move is not on the way.
  return true;
}

bool GroupMove::KeptAsDuplicate(const FileGroup& group, const std::string& newBase) {
  // A file of the group that moved before the refusal found its name free.
  if (!rules_.Duplicates || refusedAt_ != 0) {
    return false;
  }
  // The members are what the date names: the group is a duplicate when each of them is.
  const std::size_t members = group.Members.size();
  for (std::size_t index = 0; index < members; ++index) {
    std::string whyNot;
    const std::optional<bool> same =
        copying_.SameContent(group.PathOf(index), newBase + group.SuffixOf(index), whyNot);
    if (!same || !*same) {
      return false;
    }
  }
  for (std::size_t index = 0; index < members; ++index) {
    outcomes_[index] =
        GroupFileOutcome{false, {}, "a duplicate of " + newBase + group.SuffixOf(index)};
  }
  // A sidecar edited since the first import differs from the library's: it is named, and no
  // second copy of the group is made under another number.
  const std::string ofFile = "its file is a duplicate of " + newBase + group.SuffixOf(0);
  for (std::size_t index = members; index < group.Size(); ++index) {
    const std::string there = newBase + group.SuffixOf(index);
    std::string whyNot;
    const std::optional<bool> same = copying_.SameContent(group.PathOf(index), there, whyNot);
    std::string reason =
        !same   ? ofFile + ", but it cannot be compared with " + there + " (" + whyNot + ")"
        : *same ? "a duplicate of " + there
                : ofFile + ", but it differs from " + there;
    outcomes_[index] = GroupFileOutcome{false, {}, std::move(reason)};
  }
  return true;
}

MoveOutcome GroupMove::MoveOne(const std::string& from, const std::string& to) {
  return rules_.Copy ? copying_.Copy(from, to) : moving_.Move(from, to);
}

bool GroupMove::Try(const FileGroup& group, const std::string& newBase) {
  moved_ = 0;
  split_ = false;
  pending_ = false;
  refusal_ = MoveOutcome{};
  try {
    for (std::size_t index = 0; index < group.Size(); ++index) {
      // Kept for the reason of a refusal too.
      std::string& to = outcomes_[index].NewPath;
      to.assign(newBase);
      to += group.SuffixOf(index);
      MoveOutcome outcome = MoveOne(paths_[index], to);
      if (!outcome.Moved) {
        refusedAt_ = index;
        refusal_ = std::move(outcome);
        MoveBack(group);
        return false;
      }
      outcomes_[index].Moved = true;
      outcomes_[index].WhyNot.clear();
      ++moved_;
    }
    // Only a whole group waits for its round: one moved back left nothing pending behind.
    pending_ = moving_.EndGroup();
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
    const std::string& to = outcomes_[index].NewPath;
    const std::string from = group.PathOf(index);
    MoveOutcome back;
    if (rules_.Copy) {
      // The copy took its source's size and stamp; a copy changed since is no longer ours.
      const std::optional<FileIdentity> identity = copying_.IdentityOf(from);
      back = identity ? copying_.RemoveIfUnchanged(to, *identity) : MoveOutcome{};
    } else {
      back = moving_.TakeBack(to, from);
    }
    if (back.Moved) {
      outcomes_[index].Moved = false;
    } else {
      split_ = true;
    }
  }
}

void GroupMove::Settle(const FileGroup& group, std::vector<GroupFileOutcome>& outcomes,
                       const SettledGroup& settled) {
  const SettledMove* refused = nullptr;  // the first source that could not leave
  for (const SettledMove& move : settled.Moves) {
    if (!move.Left && !move.WhyNot.empty()) {
      refused = &move;
      break;
    }
  }
  if (refused == nullptr) {
    return;  // every source left
  }
  const std::string cannotLeave = " cannot leave its old name (";
  const std::string together =
      "kept with its group, as " + refused->Existing + cannotLeave + refused->WhyNot + ")";
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    GroupFileOutcome& outcome = outcomes[index];
    if (!outcome.Moved) {
      continue;
    }
    const auto move =
        std::find_if(settled.Moves.begin(), settled.Moves.end(),
                     [&](const SettledMove& m) { return m.Target == outcome.NewPath; });
    if (move == settled.Moves.end()) {
      // A move on one file system beside the group's moves to another: taken back as a
      // refusal in mid-group takes it back.
      if (!moving_.TakeBack(outcome.NewPath, group.PathOf(index)).Moved) {
        continue;  // it stays where it went, and is told so
      }
      outcome = GroupFileOutcome{false, {}, together};
      continue;
    }
    if (move->Left) {
      continue;  // the group split as its sources left: this one went
    }
    std::string reason = move->WhyNot.empty() ? together : "it" + cannotLeave + move->WhyNot + ")";
    if (move->CopyRemoved) {
      reason += move->WhyNot.empty() ? "" : ", so its copy " + move->Target + " went again";
    } else {
      reason += "; its copy " + move->Target + " stays beside it (" + move->CopyStays + ")";
    }
    outcome = GroupFileOutcome{false, {}, std::move(reason)};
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
