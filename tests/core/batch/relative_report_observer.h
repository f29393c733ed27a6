#pragma once

// What a batch told of, as report lines whose paths are below the run's folder, so that the
// runs of one case in two folders (read ahead and in turn, say) compare line for line.

#include <string>
#include <utility>
#include <vector>

#include "core/batch/rename_batch.h"

namespace velmora::testing {

class RelativeReportObserver final : public BatchObserver {
 public:
  explicit RelativeReportObserver(std::string folder) : folder_(std::move(folder)) {}
  void Renamed(const std::string& path, const std::string& newPath) override {
    lines.push_back("renamed " + Local(path) + " -> " + Local(newPath));
  }
  void Kept(const std::string& path, const std::string& reason) override {
    lines.push_back("kept " + Local(path) + ": " + reason);
  }
  void PassedOver(const std::string& path) override { lines.push_back("passed " + Local(path)); }

  std::vector<std::string> lines;

 private:
  std::string Local(const std::string& path) const {
    return path.compare(0, folder_.size(), folder_) == 0 ? path.substr(folder_.size()) : path;
  }
  std::string folder_;
};

}  // namespace velmora::testing
