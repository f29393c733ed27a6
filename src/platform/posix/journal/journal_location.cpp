#include "platform/posix/journal/journal_location.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

constexpr char kJournalBelowState[] = "/velmora/journal";
constexpr char kNoHome[] = "neither XDG_STATE_HOME nor HOME is set";

}  // namespace

std::string DefaultJournalPath(std::string& whyNot) {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') {
    return std::string(state) + kJournalBelowState;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    whyNot = kNoHome;
    return {};
  }
  return std::string(home) + "/.local/state" + kJournalBelowState;
}

bool MakeJournalFolders(const std::string& journalPath, std::string& whyNot) {
  // Every prefix that ends before a slash is a folder; the root and existing ones are left as
  // they are (mkdir never changes the mode of a folder that exists).
  for (std::size_t slash = journalPath.find('/', 1); slash != std::string::npos;
       slash = journalPath.find('/', slash + 1)) {
    const std::string folder = journalPath.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      whyNot = folder + ": " + SystemErrorText(errno);
      return false;
    }
  }
  return true;
}

}  // namespace velmora::posix
