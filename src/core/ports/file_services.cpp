/*
 * Makes sure every caller gets a copying ability and a folder-making ability, even from a file
 * service that has neither: CopyingOf and FoldersOf return the service's own, or else one shared
 * object that makes, reads and removes nothing.
 */
#include "core/ports/file_services.h"

namespace velmora {

namespace {

constexpr char kNotHere[] = "not available in this build";

class NoCopying final : public FileCopying {
 public:
  MoveOutcome Copy(const std::string&, const std::string&) override {
    // Only Moved and WhyNot are set, so TargetExists, SourceMissing and FolderMissing stay false:
    // a refusal that neither another name nor new folders get past.
    return MoveOutcome{false, kNotHere};
  }
  std::optional<FileIdentity> IdentityOf(const std::string&) override { return std::nullopt; }
  MoveOutcome RemoveIfUnchanged(const std::string&, const FileIdentity&) override {
    return MoveOutcome{false, kNotHere};
  }
  std::optional<bool> SameContent(const std::string&, const std::string&,
                                  std::string& whyNot) override {
    whyNot = kNotHere;
    return std::nullopt;
  }
};

class NoFolders final : public FolderMaking {
 public:
  MoveOutcome MakeFolder(const std::string&) override { return MoveOutcome{false, kNotHere}; }
  bool RemoveFolderIfEmpty(const std::string&) override { return false; }
  PathKind KindOf(const std::string&) override { return PathKind::Other; }
};

}  // namespace

FileCopying& CopyingOf(FileServices& files) {
  // Stateless: one for every caller and thread.
  static NoCopying none;
  // A null answer means this service has no copying ability.
  FileCopying* copying = files.Copying();
  return copying != nullptr ? *copying : none;
}

FolderMaking& FoldersOf(FileServices& files) {
  static NoFolders none;
  FolderMaking* folders = files.Folders();
  return folders != nullptr ? *folders : none;
}

}  // namespace velmora
