#pragma once

#include <memory>
#include <ostream>

#include "cli/command_options.h"
#include "cli/host_services.h"
#include "cli/run_streams.h"
#include "core/journal/journal_file.h"

namespace velmora::cli {

// The journal a run that renames writes into: null for --no-journal, --dry-run and a build that
// keeps none. False, once err says why, when the journal cannot be opened or --journal asks for
// one this build does not keep: the run then renames nothing rather than move files it could not
// bring back. status is the exit status to end with then.
bool OpenRenameJournal(const CommandOptions& options, HostServices& host, std::ostream& err,
                       std::unique_ptr<JournalFile>& journal, int& status);

// --undo: moves the files of the journal's last run that is not undone back to their old names,
// each recorded in the undo's own run before it moves, or, with --dry-run, shows what it would
// move. A run whose files did not all go back stays to undo. Nothing moves while the run (or an
// undo of it) still writes, nor when the journal cannot take the undo's records; of two undos
// started together, the one whose run the journal holds second gives way. Every file is told of
// as it ends, and counted by what became of it.
int UndoLastRun(const CommandOptions& options, HostServices& host, const RunStreams& streams);

}  // namespace velmora::cli
