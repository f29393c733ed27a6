/*
 * Turns the batch's events into the command's report: each rename a line on out, each kept file
 * and each sidecar conflict a line on err, with the summary's counts kept as they come. Each line
 * is built in the one reused string line_ and handed whole to the streams.
 */
#include "cli/report_observer.h"

namespace velmora::cli {

ReportObserver::ReportObserver(ReportStreams& streams, const OwnTexts& texts, RunProgress* progress)
    : streams_(streams), texts_(texts), progress_(progress) {}

void ReportObserver::Renamed(const std::string& path, const std::string& newPath) {
  ++summary_.Renamed;
  line_.assign(path).append(" -> ").append(newPath).push_back('\n');
  streams_.OutLine(line_);
}

void ReportObserver::Kept(const std::string& path, const std::string& reason) {
  ++summary_.Kept;
  // Standard error writes every insertion at once; the line goes as one piece.
  line_.assign("velmora-rename: kept ").append(path).append(": ");
  // Where the reason begins, so that texts is given the offset of the reason, past the prefix and
  // path.
  const std::size_t reasonStart = line_.size();
  line_.append(reason);
  texts_.Encode(line_, reasonStart);
  WriteErrLine();
}

void ReportObserver::SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                                        const std::string& takenBy) {
  // Paths only, and texts in ASCII: nothing to encode.
  line_.assign("velmora-rename: ")
      .append(sidecar)
      .append(" fits both ")
      .append(takenBy)
      .append(" and ")
      .append(path)
      .append("; it follows ")
      .append(takenBy)
      .append(", which came first");
  WriteErrLine();
}

void ReportObserver::WriteErrLine() {
  line_.push_back('\n');
  streams_.ErrLine(line_);
}

// Counted only; a file passed over writes no line.
void ReportObserver::PassedOver(const std::string&) {
  ++summary_.PassedOver;
}

void ReportObserver::EntryHandled() {
  // After this, Handled() indexes the next entry, which ReportedBatch names when an error stops
  // the batch.
  ++handled_;
  if (progress_ != nullptr) {
    progress_->EntryDone();
  }
}

}  // namespace velmora::cli
