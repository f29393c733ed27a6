#include "cli/report_observer.h"

namespace velmora::cli {

namespace {

// Redrawing after every entry would cost more than the renames themselves.
constexpr std::size_t kProgressStep = 1'000;

// Back to the start of the line and clear it.
constexpr char kClearLine[] = "\r\x1b[K";

// The renamed lines are written once this many bytes have gathered.
constexpr std::size_t kOutPiece = 64 * 1024;

}  // namespace

ReportObserver::ReportObserver(std::ostream& out, std::ostream& err, const OwnTexts& texts,
                               std::size_t total, bool errIsTerminal)
    : out_(out),
      err_(err),
      texts_(texts),
      total_(total),
      showProgress_(errIsTerminal && total >= kProgressFrom) {
  outLines_.reserve(kOutPiece + 512);
}

ReportObserver::~ReportObserver() {
  WriteOut();
}

void ReportObserver::WriteOut() {
  if (!outLines_.empty()) {
    out_.write(outLines_.data(), static_cast<std::streamsize>(outLines_.size()));
    outLines_.clear();
  }
}

void ReportObserver::Renamed(const std::string& path, const std::string& newPath) {
  ++summary_.Renamed;
  outLines_.append(path).append(" -> ").append(newPath).push_back('\n');
  if (outLines_.size() >= kOutPiece) {
    WriteOut();
  }
}

void ReportObserver::Kept(const std::string& path, const std::string& reason) {
  ++summary_.Kept;
  // Standard error writes every insertion at once; the line goes as one piece.
  errLine_.assign("velmora-rename: kept ").append(path).append(": ");
  const std::size_t reasonStart = errLine_.size();
  errLine_.append(reason);
  texts_.Encode(errLine_, reasonStart);
  WriteErrLine();
}

void ReportObserver::SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                                        const std::string& takenBy) {
  // Paths only, and texts in ASCII: nothing to encode.
  errLine_.assign("velmora-rename: ")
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
  if (progressShown_) {
    err_ << kClearLine << std::flush;
    progressShown_ = false;
  }
  errLine_.push_back('\n');
  err_.write(errLine_.data(), static_cast<std::streamsize>(errLine_.size()));
}

void ReportObserver::PassedOver(const std::string&) {
  ++summary_.PassedOver;
}

void ReportObserver::EndProgress() {
  WriteOut();
  if (progressShown_) {
    err_ << kClearLine << std::flush;
    progressShown_ = false;
  }
}

void ReportObserver::EntryHandled() {
  ++handled_;
  if (!showProgress_ || handled_ % kProgressStep != 0) {
    return;
  }
  // The renamed lines on out may go to the same terminal: they are flushed first, so the
  // progress line stays the last one.
  WriteOut();
  out_.flush();
  err_ << kClearLine << "velmora-rename: " << Handled() << " of " << total_ << " files"
       << std::flush;
  progressShown_ = true;
}

}  // namespace velmora::cli
