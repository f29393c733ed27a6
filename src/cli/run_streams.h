#pragma once

#include <ostream>

#include "cli/command_options.h"
#include "cli/report_streams.h"

namespace velmora::cli {

// The streams a run of the command writes to, and what they are: out and err as its report
// writes them, and progress, where its progress line goes: standard error itself, also where
// err is a stream that keeps its first line for --notify.
struct RunStreams {
  std::ostream& Out;
  std::ostream& Err;
  std::ostream& Progress;
  bool OutIsTerminal = false;
  bool ErrIsTerminal = false;

  // The setup of a run's ReportStreams as the command line asks (gatherOut as there).
  ReportStreams::Setup SetupFor(const CommandOptions& options, bool gatherOut) const {
    return StreamsSetup(options.Progress, OutIsTerminal, ErrIsTerminal, gatherOut);
  }
};

}  // namespace velmora::cli
