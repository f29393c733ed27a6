#pragma once

// A date reader's answer as a list, so that a failed comparison shows every field at once.

#include <cstdint>
#include <vector>

#include "core/ports/file_services.h"

namespace velmora::testing {

inline std::vector<std::int64_t> AsList(const LocalStampFields& f) {
  return {f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond};
}

}  // namespace velmora::testing
