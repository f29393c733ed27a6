/*
 * Walks a folder tree depth first, taking entries in byte order of their names, giving each file
 * once to Found and each folder it cannot open or list to Unreadable. Each folder is opened
 * relative to its parent's descriptor. visited_ keeps device and inode, so a folder or file
 * reached again is skipped. Walk answers false only for a path with a zero byte, one lstat fails
 * on, or one that is no folder itself.
 */
#include "platform/posix/folders/posix_folder_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct FolderEntry {
  std::string Name;
  unsigned char Type;  // d_type; DT_UNKNOWN where the file system does not say
  ino_t Inode;
};

// Joined("a", "b") and Joined("a/", "b") are both "a/b"; an empty folder leaves the bare name.
std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entries of the folder open as descriptor, which is closed. False when they could not all
// be read; errorNumber then holds why.
bool ReadEntries(int descriptor, std::vector<FolderEntry>& entries, int& errorNumber) {
  DIR* folder = ::fdopendir(descriptor);
  if (folder == nullptr) {
    errorNumber = errno;
    ::close(descriptor);
    return false;
  }
  while (true) {
    // readdir returns null both at the end and on failure, so errno is cleared before each call to
    // tell them apart.
    errno = 0;
    const struct dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      errorNumber = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    entries.push_back(FolderEntry{entry->d_name, entry->d_type, entry->d_ino});
  }
  ::closedir(folder);
  return errorNumber == 0;
}

}  // namespace

bool PosixFolderWalker::Walk(const std::string& path, WalkVisitor& visitor) {
  if (!posix::IsCPath(path)) {
    return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  const int descriptor = ::open(path.c_str(), kFolderFlags);
  if (descriptor < 0) {
    visitor.Unreadable(path, posix::SystemErrorText(errno));
    return true;
  }
  WalkOpened(descriptor, path, visitor);
  return true;
}

void PosixFolderWalker::WalkOpened(int descriptor, const std::string& path, WalkVisitor& visitor) {
  struct stat self {};
  if (::fstat(descriptor, &self) != 0) {
    visitor.Unreadable(path, posix::SystemErrorText(errno));
    ::close(descriptor);
    return;
  }
  if (!FirstVisit(self.st_dev, self.st_ino)) {
    ::close(descriptor);
    return;
  }
  // The subfolders are opened relative to this folder after its listing is closed.
  const int parent = ::dup(descriptor);
  std::vector<FolderEntry> entries;
  int errorNumber = 0;
  // ReadEntries closes descriptor along with its listing, so the dup above keeps a handle for the
  // fstatat and openat calls below; on failure, whichever of the two is still open is closed.
  if (parent < 0 || !ReadEntries(descriptor, entries, errorNumber)) {
    visitor.Unreadable(path, posix::SystemErrorText(parent < 0 ? errno : errorNumber));
    if (parent < 0) {
      ::close(descriptor);
    } else {
      ::close(parent);
    }
    return;
  }
  // Byte order: std::string compares its chars as unsigned bytes.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });

  for (const FolderEntry& entry : entries) {
    const std::string entryPath = Joined(path, entry.Name);
    unsigned char type = entry.Type;
    ino_t inode = entry.Inode;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(parent, entry.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;  // gone since the listing
      }
      // Without d_type, anything that is not a folder, symbolic links included, counts as a file
      // from here on.
      type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
      inode = info.st_ino;
    }
    if (type != DT_DIR) {
      if (FirstVisit(self.st_dev, inode)) {
        visitor.Found(entryPath);
      }
      continue;
    }
    // O_NOFOLLOW makes the open fail where a symbolic link took the folder's place after the
    // listing; that folder is then reported unreadable.
    const int child = ::openat(parent, entry.Name.c_str(), kFolderFlags);
    if (child < 0) {
      visitor.Unreadable(entryPath, posix::SystemErrorText(errno));
      continue;
    }
    WalkOpened(child, entryPath, visitor);
  }
  ::close(parent);
}

bool PosixFolderWalker::FirstVisit(dev_t device, ino_t inode) {
  return visited_.emplace(device, inode).second;
}

}  // namespace velmora::posix
