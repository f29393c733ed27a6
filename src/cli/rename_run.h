#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_options.h"
#include "cli/host_services.h"
#include "cli/own_texts.h"
#include "cli/packed_batch_list.h"
#include "cli/run_progress.h"
#include "cli/run_streams.h"
#include "core/batch/earlier_names.h"
#include "core/batch/rename_batch.h"

// The parts of a run that renames, for a run and for each batch of a watch, which runs batch
// after batch the same way.
namespace velmora::cli {

inline constexpr char kProgram[] = "velmora-rename";

// Writes the usage message of problem to err; the exit status of a usage error.
int Usage(std::ostream& err, const std::string& problem);

// What every batch of a command takes, checked once before any file is looked at.
struct RenamePlan {
  BatchSettings Settings;  // the target folder found and ended by a delimiter
  PhotoDateService* Photos = nullptr;
  TakeoutDateService* Takeout = nullptr;
};

// Refuses what this build cannot do and finds the folder the new names go below; false, once
// err has the usage message, when the run cannot be.
bool PlanRename(const CommandOptions& options, HostServices& host, std::ostream& err,
                RenamePlan& plan);

// The batch list of the command: the FILE arguments, then the paths of each list. Every list is
// read to its end before any file is looked at, so a list that fails part way renames nothing.
// A FILE argument that names nothing (a typing error, an option's value taken for a file) stops
// the run too; a list's entry that names nothing is kept with its reason, as a list made earlier
// may name a file gone since. None, once err has the usage message.
std::optional<PackedBatchList> CollectPaths(const CommandOptions& options, HostServices& host,
                                            std::ostream& err);

// Each folder among paths in its place by the files below it; every other path as it is. Each
// file found is counted in progress, where given.
PackedBatchList Walked(const PackedBatchList& paths, FolderWalker& folders, std::ostream& err,
                       RunProgress* progress);

// What a watch adds to a batch.
struct BatchAdditions {
  BatchObserver* Watcher = nullptr;  // told of each file renamed, beside the report
  const EarlierNames* Earlier = nullptr;
  // Asked after each entry; true ends the batch there, its moves settled (needs Watcher).
  std::function<bool()> StopAsked;
};

// How a batch ended, beyond its exit status.
struct BatchEnding {
  std::size_t Handled = 0;  // the entries of the list done with
  bool Stopped = false;     // StopAsked ended it
};

// Runs the batch over list as a run does: in a journal run of its own, opened before its first
// move and let go at its end, with the report and its progress on streams and its last line
// the count. The exit status of a run of it.
int RenameList(PackedBatchList& list, const CommandOptions& options, const RenamePlan& plan,
               HostServices& host, const NamingContext& naming, const OwnTexts& texts,
               const RunStreams& streams, const BatchAdditions& additions = {},
               BatchEnding* ending = nullptr);

}  // namespace velmora::cli
