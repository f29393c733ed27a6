#pragma once

#include <cstdint>

namespace velmora::watch {

// A watched folder, as the event source names it in its events (and the watch names a folder it
// lists at intervals).
using FolderId = std::uint64_t;

}  // namespace velmora::watch
