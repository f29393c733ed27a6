#pragma once

#include <string>

namespace velmora::posix {

// Where the journal lives unless --journal names another file: $XDG_STATE_HOME/velmora/journal,
// or ~/.local/state/velmora/journal when XDG_STATE_HOME is unset, empty or relative (the base
// directory rules take only absolute paths). Empty, with whyNot, when HOME is unset too.
std::string DefaultJournalPath(std::string& whyNot);

// Makes every missing folder on the way to journalPath with mode 0700, as the base directory
// rules ask for the state of one user. False, with whyNot, when one cannot be made.
bool MakeJournalFolders(const std::string& journalPath, std::string& whyNot);

}  // namespace velmora::posix
