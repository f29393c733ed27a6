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
  return host_.Files().OpenExclusive(path, whyNot);
}

std::unique_ptr<OpenedFile> DryRunFileServices::OpenOutOfTurn(const std::string& path,
                                                              std::string& whyNot) {
  if (freed_.count(path) != 0) {
    whyNot = kMovedEarlier;
    return nullptr;
  }
  return host_.Files().OpenOutOfTurn(path, whyNot);
}

MoveOutcome DryRunFileServices::Move(const std::string& existing, const std::string& target) {
  if (taken_.count(target) != 0) {
    return MoveOutcome{false, kTakenEarlier, true};
  }
  // A target that an earlier move would have freed counts as free: its folder exists.
  if (freed_.count(target) == 0) {
    MoveOutcome outcome = host_.ProbeMove(existing, target);
    if (!outcome.Moved) {
      return outcome;
    }
  }
  taken_.insert(target);
  taken_.erase(existing);
  freed_.insert(existing);
  freed_.erase(target);
  return MoveOutcome{true, {}};
}

}  // namespace velmora::cli
