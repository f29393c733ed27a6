#pragma once

#include <istream>

#include "cli/packed_batch_list.h"

namespace velmora::cli {

// Appends the paths that in holds, each ended by separator ('\n' or '\0') or by the end of the
// stream, to list, byte for byte. Empty paths are passed over; no other byte is taken away (a
// '\r' before a newline is part of its path).
void AppendPathList(std::istream& in, char separator, PackedBatchList& list);

}  // namespace velmora::cli
