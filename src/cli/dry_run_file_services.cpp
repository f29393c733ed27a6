#include "cli/dry_run_file_services.h"

namespace velmora::cli {

namespace {

constexpr char kMovedEarlier[] = "renamed earlier in this run";
constexpr char kTakenEarlier[] = "File exists (an earlier file of this run takes the name)";

}  // namespace

std::unique_ptr<OpenedFile> DryRunFileServices::OpenExclusive(const std::string& path,
                                                              std::string& whyNot) {
  if (freed_.count(path) != 0) {
    whyNot = kMovedEarlier;
    return nullptr;
  }
  return host_.Files().Opening().OpenExclusive(path, whyNot);
}

std::unique_ptr<OpenedFile> DryRunFileServices::OpenOutOfTurn(const std::string& path,
                                                              std::string& whyNot) {
  if (freed_.count(path) != 0) {
    whyNot = kMovedEarlier;
    return nullptr;
  }
  return host_.Files().Opening().OpenOutOfTurn(path, whyNot);
}

MoveOutcome DryRunFileServices::Probe(const std::string& existing, const std::string& target) {
  if (taken_.count(target) != 0) {
    return MoveOutcome{false, kTakenEarlier, true};
  }
  // A target that an earlier move would have freed counts as free: its folder exists. So does
  // one in a folder the run would have made, which holds nothing yet.
  const std::string_view folder = FolderPart(target, host_.Syntax(), SystemLocale{});
  if (freed_.count(target) != 0 ||
      (!folder.empty() && made_.count(std::string(folder.substr(0, folder.size() - 1))) != 0)) {
    return MoveOutcome{true, {}};
  }
  return host_.ProbeMove(existing, target);
}

MoveOutcome DryRunFileServices::Move(const std::string& existing, const std::string& target) {
  MoveOutcome outcome = Probe(existing, target);
  if (!outcome.Moved) {
    return outcome;
  }
  taken_.insert(target);
  taken_.erase(existing);
  freed_.insert(existing);
  freed_.erase(target);
  return outcome;
}

MoveOutcome DryRunFileServices::Copy(const std::string& existing, const std::string& target) {
  MoveOutcome outcome = Probe(existing, target);
  if (outcome.Moved) {
    taken_.insert(target);
    freed_.erase(target);
  }
  return outcome;
}

std::optional<FileIdentity> DryRunFileServices::IdentityOf(const std::string& path) {
  return CopyingOf(host_.Files()).IdentityOf(path);
}

MoveOutcome DryRunFileServices::RemoveIfUnchanged(const std::string& path, const FileIdentity&) {
  // Only a copy the run would have made comes here: it would be as made.
  taken_.erase(path);
  return MoveOutcome{true, {}};
}

MoveOutcome DryRunFileServices::MakeFolder(const std::string& path) {
  if (KindOf(path) != PathKind::Missing) {
    return MoveOutcome{false, "File exists", true};
  }
  made_.insert(path);
  return MoveOutcome{true, {}};
}

PathKind DryRunFileServices::KindOf(const std::string& path) {
  if (made_.count(path) != 0) {
    return PathKind::Folder;
  }
  if (taken_.count(path) != 0) {
    return PathKind::Other;
  }
  if (freed_.count(path) != 0) {
    return PathKind::Missing;
  }
  return FoldersOf(host_.Files()).KindOf(path);
}

std::optional<bool> DryRunFileServices::SameContent(const std::string& a, const std::string& b,
                                                    std::string& whyNot) {
  // Reading changes nothing; what the run would have moved there has no bytes to compare yet.
  if (taken_.count(b) != 0 || freed_.count(a) != 0) {
    whyNot = kMovedEarlier;
    return std::nullopt;
  }
  return CopyingOf(host_.Files()).SameContent(a, b, whyNot);
}

}  // namespace velmora::cli
