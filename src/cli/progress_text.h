#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/rate_window.h"
#include "cli/run_progress.h"

namespace velmora::cli {

// The texts of a run's progress: ASCII, the same in every locale, each at most kWidestProgress
// columns, so that a line redrawn in place never wraps on a terminal of 80 columns.
constexpr std::size_t kWidestProgress = 79;

// The progress line at a moment of the run, from its counts and its recent rates; syncSeconds is
// how long the sync at hand has waited (with now.Syncing). Working, it reads
// "velmora-rename: 12 of 60 files, 0.6 of 2.9 GiB, 95.2 MiB/s, 0:25 left".
std::string ProgressLineText(const ProgressSnapshot& now, const RateWindow::Rates& rates,
                             double syncSeconds);

// The line a run that showed its progress ends with: "velmora-rename: the run took 3.4 s; 2.9 GiB
// copied at 880.1 MiB/s", the copies left out where there were none.
std::string RunTookText(bool undo, double seconds, std::uint64_t bytesCopied);

// The pieces, as the texts above write them.
// A duration: "3.4 s" under a minute where tenths, else "m:ss" or "h:mm:ss".
std::string DurationText(double seconds, bool tenths);
// bytes in the unit that suits scale (B, KiB, MiB, GiB, TiB), with a tenth but in bytes; the
// unit is not written.
std::string BytesIn(std::uint64_t bytes, std::uint64_t scale);
// The unit BytesIn writes bytes of scale in.
const char* ByteUnitFor(std::uint64_t scale);

}  // namespace velmora::cli
