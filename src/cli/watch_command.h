#pragma once

#include <chrono>

#include "cli/command_options.h"
#include "cli/host_services.h"
#include "cli/own_texts.h"
#include "cli/run_streams.h"
#include "core/naming/naming_context.h"
#include "core/watch/folder_events.h"

namespace velmora::cli {

// --watch: the run over the folders given (with -r their trees), as a run renames them, then the
// watch of what arrives in them until SIGINT or SIGTERM: each quiet folder's settled arrivals
// in one batch, a journal run of its own, as a run over them would handle them. The exit status
// is 0 once a stop ended it; that of the first run where it ended the command (an error, or
// nothing renamed because the journal cannot be opened); 1 when no folder is left to watch; 2
// for a usage error.
int WatchFolders(const CommandOptions& options, HostServices& host, const NamingContext& naming,
                 const OwnTexts& texts, const RunStreams& streams);

// The same over the events given, and with the interval at which a folder is listed that sends
// none (unless --poll says): for a test that stands between the watch and the system.
int WatchFolders(const CommandOptions& options, HostServices& host, watch::FolderEvents& events,
                 std::chrono::nanoseconds listEvery, const NamingContext& naming,
                 const OwnTexts& texts, const RunStreams& streams);

}  // namespace velmora::cli
