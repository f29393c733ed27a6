#include "core/batch/numbered_names.h"

#include <string_view>

namespace velmora {

namespace {

constexpr char kBearsNumberedName[] = "the file bears a numbered form of its new name already";

}  // namespace

MoveOutcome NumberedNames::Move(FileServices& files, const std::string& path, std::string& newPath,
                                std::size_t stemSize) {
  // The number lives in the map, so what this file tried is not tried again by the next one.
  std::uint64_t& number = next_.try_emplace(newPath, 1).first->second;
  const std::string_view stem = std::string_view(newPath).substr(0, stemSize);
  const std::string_view extension = std::string_view(newPath).substr(stemSize);
  std::string candidate;
  while (true) {
    candidate.assign(stem);
    candidate += '-';
    candidate += std::to_string(number);
    candidate += extension;
    if (candidate == path) {
      ++number;
      return MoveOutcome{false, kBearsNumberedName, true};
    }
    MoveOutcome outcome = files.Move(path, candidate);
    if (outcome.Moved) {
      ++number;
      newPath = std::move(candidate);
      return outcome;
    }
    if (!outcome.TargetExists) {
      return outcome;
    }
    ++number;
  }
}

}  // namespace velmora
