#pragma once

#include <string_view>

namespace velmora::watch {

// Whether a watch never takes a file of this name (without its folder), whatever its extension:
// a hidden file, or a name a copier writes under until the file is whole and renamed to its own
// (browsers' NAME.part and NAME.crdownload, NAME.tmp, Resilio's NAME.!sync, Office's ~$NAME,
// Syncthing's .syncthing.NAME.tmp, this program's own .NAME.velmora-partial). The endings are
// matched in either case, as copiers on Windows shares write them.
bool IsNeverTaken(std::string_view name);

}  // namespace velmora::watch
