#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "cli/own_texts.h"
#include "core/batch/rename_batch.h"

namespace velmora::cli {

// Writes the command's report as the batch goes: "OLD -> NEW" on out for each renamed file, the
// reason on err for each matching file that keeps its name, and, where err is a terminal and the
// batch is long, a progress line on err redrawn in place. The renamed lines are gathered and
// written in large pieces; a line of err is written whole, at once, the program's own texts in a
// reason written through texts.
class ReportObserver final : public BatchObserver {
 public:
  // Batches from this many entries on show progress on a terminal.
  static constexpr std::size_t kProgressFrom = 10'000;

  ReportObserver(std::ostream& out, std::ostream& err, const OwnTexts& texts, std::size_t total,
                 bool errIsTerminal);
  ~ReportObserver() override;
  ReportObserver(const ReportObserver&) = delete;
  ReportObserver& operator=(const ReportObserver&) = delete;

  void Renamed(const std::string& path, const std::string& newPath) override;
  void Kept(const std::string& path, const std::string& reason) override;
  void PassedOver(const std::string& path) override;
  void SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                          const std::string& takenBy) override;
  void EntryHandled() override;

  // Entries handled so far; the entry at this index is the one being handled.
  std::size_t Handled() const { return handled_; }
  const BatchSummary& Summary() const { return summary_; }
  // Writes the renamed lines gathered so far and takes the progress line away, before the last
  // lines are written.
  void EndProgress();

 private:
  void WriteOut();
  // Writes errLine_ and a line break, the progress line taken away first.
  void WriteErrLine();

  std::ostream& out_;
  std::ostream& err_;
  const OwnTexts& texts_;
  std::size_t total_;
  bool showProgress_;
  bool progressShown_ = false;
  BatchSummary summary_;  // files: a group's tell of each of theirs
  std::size_t handled_ = 0;
  std::string outLines_;  // renamed lines not yet written
  std::string errLine_;
};

}  // namespace velmora::cli
