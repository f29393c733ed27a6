#include "cli/rate_window.h"

namespace velmora::cli {

void RateWindow::Add(double seconds, std::uint64_t files, std::uint64_t bytes) {
  moments_.push_back(Moment{seconds, files, bytes});
  // The oldest moment kept is the last one at least the window's span back, so that the span
  // is never shorter than the window once the run is longer.
  while (moments_.size() > 2 && moments_[1].Seconds <= seconds - kSeconds) {
    moments_.pop_front();
  }
}

RateWindow::Rates RateWindow::Now() const {
  if (moments_.size() < 2) {
    return {};
  }
  const Moment& first = moments_.front();
  const Moment& last = moments_.back();
  const double span = last.Seconds - first.Seconds;
  if (span < 0.1) {
    return {};
  }
  // A count never goes back, but the bytes to copy of a group taken back are not taken back
  // from the bytes copied either: differences are never negative.
  const auto per = [span](std::uint64_t from, std::uint64_t to) {
    return to > from ? static_cast<double>(to - from) / span : 0.0;
  };
  return Rates{per(first.Files, last.Files), per(first.Bytes, last.Bytes)};
}

}  // namespace velmora::cli
