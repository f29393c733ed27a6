#pragma once

#include <string>

#include "core/batch/rename_batch.h"

namespace velmora::cli {

// What a dry run with date sources shows beside the report: after the new name of the file whose
// date names its group, where that date came from, by the word of --date-from: " (metadata)",
// " (name)", " (takeout: IMG_1.jpg.json)". Everything else goes to the report as it comes.
class DateSourceNotes final : public BatchObserver {
 public:
  explicit DateSourceNotes(BatchObserver& report) : report_(report) {}

  void DatedBy(const std::string& path, DateSource source, const std::string& json) override;
  void Renamed(const std::string& path, const std::string& newPath) override;
  void Kept(const std::string& path, const std::string& reason) override {
    report_.Kept(path, reason);
  }
  void PassedOver(const std::string& path) override { report_.PassedOver(path); }
  void SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                          const std::string& takenBy) override {
    report_.SidecarTakenBefore(path, sidecar, takenBy);
  }
  void EntryHandled() override { report_.EntryHandled(); }

 private:
  BatchObserver& report_;
  std::string datedPath_;  // of the group at hand
  std::string note_;
  std::string line_;  // the new name with its note, its storage reused
};

}  // namespace velmora::cli
