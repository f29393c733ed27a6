#pragma once

#include <string>
#include <unordered_set>

#include "cli/host_services.h"
#include "core/ports/file_services.h"

namespace velmora::cli {

// The host's file services for --dry-run: files are opened and read as in a real run, and a move
// or a copy only asks whether it would succeed. What would have happened is remembered by path,
// so a later entry sees the names that moves and copies would have taken and freed, and the
// folders that would have been made.
class DryRunFileServices final : public FileServices,
                                 private FileOpening,
                                 private MovesMadeAtOnce,
                                 private FileCopying,
                                 private FolderMaking {
 public:
  explicit DryRunFileServices(HostServices& host) : host_(host) {}

  FileOpening& Opening() override { return *this; }
  FileMoving& Moving() override { return *this; }
  FileCopying* Copying() override { return this; }
  FolderMaking* Folders() override { return this; }
  void BeginBatch(const BatchList& list, const DatesWanted* dates) override {
    host_.Files().BeginBatch(list, dates);
  }
  void EndBatch() override { host_.Files().EndBatch(); }

 private:
  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override;

  // A move that would have been made, at once: it is taken back as it would be, by a move back,
  // and none is pending, recorded or left half made.
  MoveOutcome Move(const std::string& existing, const std::string& target) override;

  MoveOutcome Copy(const std::string& existing, const std::string& target) override;
  std::optional<FileIdentity> IdentityOf(const std::string& path) override;
  MoveOutcome RemoveIfUnchanged(const std::string& path, const FileIdentity& identity) override;
  std::optional<bool> SameContent(const std::string& a, const std::string& b,
                                  std::string& whyNot) override;

  MoveOutcome MakeFolder(const std::string& path) override;
  // A folder the run would have made is never removed: nothing was made.
  bool RemoveFolderIfEmpty(const std::string&) override { return false; }
  PathKind KindOf(const std::string& path) override;

  // Whether a file could take the name target now: the answer of the host, but for what earlier
  // moves and copies of the run would have changed.
  MoveOutcome Probe(const std::string& existing, const std::string& target);

  HostServices& host_;
  std::unordered_set<std::string> taken_;  // targets of earlier moves and copies
  std::unordered_set<std::string> freed_;  // sources of earlier moves
  std::unordered_set<std::string> made_;   // folders made
};

}  // namespace velmora::cli
