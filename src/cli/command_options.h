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

// The sidecars that follow their file unless --sidecars says otherwise: the XMP of photo
// editors, the AAE of a phone's edits, a camera's THM thumbnail and LRV low-resolution video, the
// edit files of RawTherapee (pp3) and DxO (dop).
inline const std::vector<std::string> kDefaultSidecars = {"xmp", "XMP", "aae", "AAE", "thm",
                                                          "THM", "lrv", "LRV", "pp3", "dop"};

// What --taken names a file after, in order: the date inside it, then its Takeout JSON's, then
// the one in its name.
inline const std::vector<DateSource> kTakenSources = {DateSource::Metadata, DateSource::Takeout,
                                                      DateSource::Name};

// The command's batch, before its options: the window's, with sidecars, and a taken name of the
// same bytes a duplicate rather than a collision.
inline BatchSettings CommandBatchSettings() {
  BatchSettings settings;
  settings.Sidecars = kDefaultSidecars;
  settings.Moves.Duplicates = true;
  settings.Moves.MissingFolderHint = " (--mkdir makes it)";
  return settings;
}

// Whether a run shows its progress on standard error: where it is a terminal (the default),
// always (--progress), or never (--no-progress).
enum class ProgressChoice { OnTerminal, Always, Never };

// The command line, understood.
struct CommandOptions {
  CommandMode Mode = CommandMode::Rename;
  BatchSettings Settings = CommandBatchSettings();
  bool DryRun = false;
  bool Taken = false;  // --taken: name after the date taken (Settings.DateSources), not a stamp
  bool ExtensionsGiven = false;        // --extensions: the list is not the default of the mode
  bool Recursive = false;              // -r: a folder given joins the batch with the files below it
  std::vector<std::string> Files;      // the FILE arguments, in order
  std::vector<std::string> ListFiles;  // the --files-from lists, in order; "-" is standard input
  bool NulSeparated = false;           // --null: the lists hold NUL-ended paths
  std::string At;                      // the --at text
  bool NoJournal = false;              // --no-journal: the run records nothing
  std::string Journal;                 // --journal FILE; empty for the host's own journal
  bool IntoPictures = false;           // --into-pictures: --into the desktop's pictures folder
  bool Notify = false;                 // --notify: the outcome in a desktop notification too
  ProgressChoice Progress = ProgressChoice::OnTerminal;
};

}  // namespace velmora::cli
