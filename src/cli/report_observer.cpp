#include "cli/report_observer.h"

namespace velmora::cli {

namespace {

// Redrawing after every entry would cost more than the renames themselves.
constexpr std::size_t kProgressStep = 1'000;

// Back to the start of the line and clear it.
constexpr char kClearLine[] = "\r\x1b[K";

}  // namespace

ReportObserver::ReportObserver(std::ostream& out, std::ostream& err, std::size_t total,
                               bool errIsTerminal)
    : out_(out), err_(err), total_(total), showProgress_(errIsTerminal && total >= kProgressFrom) {}

void ReportObserver::Renamed(const std::string& path, const std::string& newPath) {
  ++summary_.Renamed;
  out_ << path << " -> " << newPath << '\n';
  AfterEntry();
}

void ReportObserver::Kept(const std::string& path, const std::string& reason) {
  ++summary_.Kept;
  EndProgress();
  err_ << "velmora-rename: kept " << path << ": " << reason << '\n';
  AfterEntry();
}

void ReportObserver::PassedOver(const std::string&) {
  ++summary_.PassedOver;
  AfterEntry();
}

void ReportObserver::EndProgress() {
  if (progressShown_) {
    err_ << kClearLine << std::flush;
    progressShown_ = false;
  }
}

void ReportObserver::AfterEntry() {
  if (!showProgress_ || Handled() % kProgressStep != 0) {
    return;
  }
  // The renamed lines on out may go to the same terminal: they are flushed first, so the
  // progress line stays the last one.
  out_.flush();
  err_ << kClearLine << "velmora-rename: " << Handled() << " of " << total_ << " files"
       << std::flush;
  progressShown_ = true;
}

}  // namespace velmora::cli
