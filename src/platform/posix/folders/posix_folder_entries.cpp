/*
 * Appends to names, in readdir's order, the names of regular files in one folder that pass the
 * extension filter; an empty folder name means the current folder. A path with a zero byte, or a
 * folder that cannot be opened, adds nothing.
 */
#include "platform/posix/folders/posix_folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/posix/base/c_path.h"

namespace velmora::posix {

void PosixFolderEntries::ReadFolder(const std::string& folder, const ExtensionList& extensions,
                                    std::vector<std::string>& names) {
  const std::string path = folder.empty() ? std::string(".") : folder;
  if (!posix::IsCPath(path)) {
    return;
  }
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) {
    return;
  }
  const int descriptor = ::dirfd(listing);
  const ExtensionFilter filter(extensions);
  while (const struct dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!filter.Passes(name)) {
      continue;
    }
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;  // gone since the listing
      }
      // A symbolic link is never listed, whether readdir calls it DT_LNK or fstatat, not following
      // it, finds one.
      type = S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) {
      names.emplace_back(name);
    }
  }
  ::closedir(listing);
}

}  // namespace velmora::posix
