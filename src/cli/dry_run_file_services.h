#pragma once

#include <string>
#include <unordered_set>

#include "cli/host_services.h"
#include "core/batch/file_services.h"

namespace velmora::cli {

// The host's file services for --dry-run: files are opened and read as in a real run, and a move
// only asks whether it would succeed. The moves that would have happened are remembered by path,
// so a later entry sees the names they would have taken and freed.
class DryRunFileServices final : public FileServices {
 public:
  explicit DryRunFileServices(HostServices& host) : host_(host) {}

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override;
  MoveOutcome Move(const std::string& existing, const std::string& target) override;
  void BeginBatch(const BatchList& list) override { host_.Files().BeginBatch(list); }
  void EndBatch() override { host_.Files().EndBatch(); }

 private:
  HostServices& host_;
  std::unordered_set<std::string> taken_;  // targets of earlier moves
  std::unordered_set<std::string> freed_;  // sources of earlier moves
};

}  // namespace velmora::cli
