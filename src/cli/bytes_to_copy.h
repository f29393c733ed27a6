#pragma once

#include <cstdint>
#include <vector>

#include "cli/host_services.h"
#include "cli/run_progress.h"
#include "core/batch/rename_batch.h"
#include "core/naming/system_locale.h"
#include "core/ports/batch_list.h"

namespace velmora::cli {

// Whether a batch with these settings may copy files: it makes copies, or it puts its new names
// in a folder of its own, which may be on another file system. Only such a run looks at the
// sizes of its files before it begins.
bool MayCopy(const BatchSettings& settings);

// The bytes the batch is to copy for each entry of list, as far as they can be told before it
// begins: for an entry it takes (an extension of the list, or of the sidecars), its size where it
// is copied (--copy) or goes to a folder on another file system than its own; 0 for every other.
// One look at each such entry, counted in progress as it goes. What the batch finds later (a
// duplicate, a sidecar found beside a file) corrects them entry by entry (RunProgress).
std::vector<std::uint64_t> BytesToCopy(const BatchList& list, const BatchSettings& settings,
                                       HostServices& host, const SystemLocale& locale,
                                       RunProgress& progress);

}  // namespace velmora::cli
