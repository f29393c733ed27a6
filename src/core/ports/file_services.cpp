#include "core/ports/file_services.h"

#include "core/ports/photo_date_service.h"

namespace velmora {

namespace {

constexpr char kNotHere[] = "not available in this build";

}  // namespace

std::optional<LocalStampFields> OpenedFile::TakenAt(const std::string& path,
                                                    PhotoDateService& photos, std::string& whyNot) {
  return photos.TakenAt(path, whyNot);
}

MoveOutcome FileServices::Copy(const std::string&, const std::string&) {
  return MoveOutcome{false, kNotHere};
}

std::optional<FileIdentity> FileServices::IdentityOf(const std::string&) {
  return std::nullopt;
}

MoveOutcome FileServices::RemoveIfUnchanged(const std::string&, const FileIdentity&) {
  return MoveOutcome{false, kNotHere};
}

bool FileServices::RemoveFolderIfEmpty(const std::string&) {
  return false;
}

void FileServices::ClearLeftovers(const std::string&) {}

MoveOutcome FileServices::MakeFolder(const std::string&) {
  return MoveOutcome{false, kNotHere};
}

PathKind FileServices::KindOf(const std::string&) {
  return PathKind::Other;
}

Settlement FileServices::SettleMoves(bool) {
  return {};
}

void FileServices::RecordMovesAcrossWith(MoveAcrossRecorder*) {}

std::optional<bool> FileServices::SameContent(const std::string&, const std::string&,
                                              std::string& whyNot) {
  whyNot = kNotHere;
  return std::nullopt;
}

}  // namespace velmora
