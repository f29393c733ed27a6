#pragma once

#include <cstddef>
#include <string>

#include "cli/own_texts.h"
#include "cli/report_streams.h"
#include "cli/run_progress.h"
#include "core/batch/rename_batch.h"

namespace velmora::cli {

// Writes the command's report as the batch goes, through the run's streams: "OLD -> NEW" on out
// for each renamed file, the reason on err for each matching file that keeps its name, the
// program's own texts in a reason written through texts. Where the run shows its progress, each
// entry done is counted in progress.
class ReportObserver final : public BatchObserver {
 public:
  ReportObserver(ReportStreams& streams, const OwnTexts& texts, RunProgress* progress);

  void Renamed(const std::string& path, const std::string& newPath) override;
  void Kept(const std::string& path, const std::string& reason) override;
  void PassedOver(const std::string& path) override;
  void SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                          const std::string& takenBy) override;
  void EntryHandled() override;

  // Entries handled so far; the entry at this index is the one being handled.
  std::size_t Handled() const { return handled_; }
  const BatchSummary& Summary() const { return summary_; }

 private:
  // Writes line_ and a line break to err.
  void WriteErrLine();

  ReportStreams& streams_;
  const OwnTexts& texts_;
  RunProgress* const progress_;
  BatchSummary summary_;  // files: a group's tell of each of theirs
  std::size_t handled_ = 0;
  std::string line_;  // the line at hand, its storage reused
};

}  // namespace velmora::cli
