/*
 * Bodies that refuse each call: Copy, RemoveCopy and MakeFolder report nothing done with kNotHere
 * as the reason, KindOf answers Other, and SameContent gives no value, with the reason in whyNot.
 */
#include "core/batch/file_services.h"

namespace velmora {

namespace {

constexpr char kNotHere[] = "not available in this build";

}  // namespace

MoveOutcome FileServices::Copy(const std::string&, const std::string&) {
  return MoveOutcome{false, kNotHere};
}

MoveOutcome FileServices::RemoveCopy(const std::string&) {
  return MoveOutcome{false, kNotHere};
}

MoveOutcome FileServices::MakeFolder(const std::string&) {
  return MoveOutcome{false, kNotHere};
}

PathKind FileServices::KindOf(const std::string&) {
  return PathKind::Other;
}

std::optional<bool> FileServices::SameContent(const std::string&, const std::string&,
                                              std::string& whyNot) {
  whyNot = kNotHere;
  return std::nullopt;
}

}  // namespace velmora
