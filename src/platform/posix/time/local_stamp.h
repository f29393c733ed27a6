#pragma once

#include <cstdint>

#include "core/ports/opened_file.h"

namespace velmora::posix {

// A stamp given as seconds since 1970 (UTC) and the nanoseconds after them, in local time by the
// rules of the time zone in force at the stamp's own date, cut to the millisecond. The
// nanoseconds always count forward from the second, so the cut goes toward the past before 1970
// too. A leap second reads as the second before it. A stamp whose year the C library cannot hold
// gets a year that no calendar accepts.
LocalStampFields LocalStampOf(std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace velmora::posix
