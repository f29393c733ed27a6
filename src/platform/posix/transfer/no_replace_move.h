#pragma once

#include <string>

#include "core/ports/file_moving.h"
#include "platform/posix/base/held_folder.h"

namespace velmora::posix {

// Moves existing to target, never replacing a file that target names, under any race: one
// renameat2 with RENAME_NOREPLACE, or, where the file system does not know that flag, a hard link
// to target followed by the removal of the old name. Anything else is refused.
MoveOutcome MoveNoReplace(const std::string& existing, const std::string& target);

// The same with each name found below a folder (renameat2, linkat and unlinkat). The names are
// C strings already: the caller has refused paths with a zero byte.
MoveOutcome MoveNoReplaceAt(PathAt existing, PathAt target);
// The same, saying whether it was refused because the two names lie on different file systems.
MoveOutcome MoveNoReplaceAt(PathAt existing, PathAt target, bool& crossDevice);

// The fallback on its own: link() refuses an existing target atomically. Should the old name
// refuse to go after the link, the file keeps both names and the move counts as refused.
MoveOutcome MoveByLinkThenUnlink(const std::string& existing, const std::string& target);

// What MoveNoReplace would answer now, without moving anything: a target that exists, a folder of
// the target that is missing or not writable refuses the move, and so does one on another file
// system unless acrossFileSystems (where a move copies).
MoveOutcome ProbeMove(const std::string& existing, const std::string& target,
                      bool acrossFileSystems = false);

}  // namespace velmora::posix
