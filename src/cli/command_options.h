#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/batch/rename_batch.h"

namespace velmora::cli {

enum class CommandMode {
  Rename,   // the batch over the listed files
  Format,   // --at: one local date-time through the pattern
  Undo,     // --undo: the last run of the journal not yet undone, reversed
  Help,     // --help
  Version,  // --version
};

// The command line, understood.
struct CommandOptions {
  CommandMode Mode = CommandMode::Rename;
  BatchSettings Settings;
  bool DryRun = false;
  bool Taken = false;              // --taken: name after the date taken, not a file-system stamp
  bool Recursive = false;          // -r: a folder given joins the batch with the files below it
  std::vector<std::string> Files;  // the FILE arguments, in order
  std::vector<std::string> ListFiles;  // the --files-from lists, in order; "-" is standard input
  bool NulSeparated = false;           // --null: the lists hold NUL-ended paths
  std::string At;                      // the --at text
  bool NoJournal = false;              // --no-journal: the run records nothing
  std::string Journal;                 // --journal FILE; empty for the host's own journal
};

}  // namespace velmora::cli
