#pragma once

#include <chrono>

namespace velmora::watch {

// The watch's two clocks, as plain counts that the platform reads and the decisions only
// compare. A Moment is on the monotonic clock, from an arbitrary start, which no change of the
// system's time moves: for how long a file has kept still. A WallTime is on the clock a file
// system stamps its changes with (since 1970, UTC): for which files changed since a moment.
using Moment = std::chrono::nanoseconds;
using WallTime = std::chrono::nanoseconds;
using Span = std::chrono::nanoseconds;

}  // namespace velmora::watch
