/*
 * Holds one folder open with O_PATH so that paths in it can be named by their last name alone.
 * Find compares the path's folder part with the held one and opens a new one on a mismatch.
 * FindMove only reuses what is already held and never opens anything. A path with no usable folder
 * part goes to AT_FDCWD with its whole text.
 */
#include "platform/posix/base/held_folder.h"

#include <fcntl.h>
#include <limits.h>  // PATH_MAX
#include <unistd.h>

#include <cerrno>

namespace velmora::posix {

HeldFolder::~HeldFolder() {
  Release();
}

void HeldFolder::Release() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
  descriptor_ = -1;
  path_.clear();
}

std::size_t HeldFolder::FolderLength(const std::string& path) {
  // A path of PATH_MAX bytes or more stays whole, so the kernel refuses it as it would the plain
  // call, where its parts could each pass.
  if (path.size() >= PATH_MAX) {
    return 0;
  }
  const std::size_t slash = path.rfind('/');
  // "a/b" gives 2, the length of "a/", while a bare "b" or a trailing slash as in "a/" gives 0.
  if (slash == std::string::npos || slash + 1 == path.size()) {
    return 0;
  }
  return slash + 1;
}

bool HeldFolder::Holds(const std::string& path, std::size_t folderLength) const {
  return descriptor_ >= 0 && path_.size() == folderLength &&
         path.compare(0, folderLength, path_) == 0;
}

bool HeldFolder::Find(const std::string& path, PathAt& at, int& error) {
  const std::size_t folderLength = FolderLength(path);
  if (folderLength == 0) {
    at = PathAt{AT_FDCWD, path.c_str()};
    return true;
  }
  // Only an exact match of the folder text keeps the descriptor, so "a/" and "./a/" each open
  // their own.
  if (!Holds(path, folderLength)) {
    Release();
    const std::string folder = path.substr(0, folderLength);
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
      error = errno;
      return false;
    }
    descriptor_ = descriptor;
    path_ = folder;
  }
  at = PathAt{descriptor_, path.c_str() + folderLength};
  return true;
}

void HeldFolder::FindMove(const std::string& existing, const std::string& target, PathAt& from,
                          PathAt& to) {
  from = PathAt{AT_FDCWD, existing.c_str()};
  to = PathAt{AT_FDCWD, target.c_str()};
  const std::size_t folderLength = FolderLength(existing);
  if (folderLength == 0 || !Holds(existing, folderLength)) {
    return;
  }
  from = PathAt{descriptor_, existing.c_str() + folderLength};
  // target must begin with the same bytes as the held folder, slash included, or it keeps its
  // whole path.
  if (target.size() >= PATH_MAX || target.compare(0, folderLength, path_) != 0) {
    return;
  }
  // "folder/" + "/name" is "folder//name", the same as "folder/name"; a name that began with a
  // slash would be taken from the root instead.
  std::size_t rest = folderLength;
  while (rest < target.size() && target[rest] == '/') {
    ++rest;
  }
  if (rest < target.size()) {
    to = PathAt{descriptor_, target.c_str() + rest};
  }
}

}  // namespace velmora::posix
