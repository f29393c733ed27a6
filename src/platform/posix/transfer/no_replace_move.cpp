#include "platform/posix/transfer/no_replace_move.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

MoveOutcome Refused(int errorNumber) {
  return MoveOutcome{false, SystemErrorText(errorNumber), errorNumber == EEXIST};
}

bool MeansMissing(int errorNumber) {
  return errorNumber == ENOENT || errorNumber == ENOTDIR;
}

// A move refused for a missing name may miss either name, or a folder on the way to the target:
// a look at the existing name tells which.
MoveOutcome RefusedAt(int errorNumber, PathAt existing) {
  MoveOutcome outcome = Refused(errorNumber);
  if (MeansMissing(errorNumber)) {
    struct stat source {};
    const bool sourceThere =
        ::fstatat(existing.Folder, existing.Name, &source, AT_SYMLINK_NOFOLLOW) == 0;
    outcome.SourceMissing = !sourceThere && MeansMissing(errno);
    outcome.FolderMissing = sourceThere;
  }
  return outcome;
}

// link() refuses an existing target atomically; the old name goes only once the new one stands.
// linkError: the errno of a refused link, 0 when the link was made.
MoveOutcome LinkThenUnlinkAt(PathAt existing, PathAt target, int& linkError) {
  linkError = 0;
  if (::linkat(existing.Folder, existing.Name, target.Folder, target.Name, 0) != 0) {
    linkError = errno;
    return RefusedAt(linkError, existing);
  }
  if (::unlinkat(existing.Folder, existing.Name, 0) == 0) {
    return MoveOutcome{true, {}};
  }
  // The new name is left in place: taking it back could hit a file that someone moved there in
  // the meantime, and two names of one file lose nothing.
  MoveOutcome outcome = Refused(errno);
  outcome.WhyNot += " (the old name could not be removed; the file now bears both names)";
  return outcome;
}

}  // namespace

MoveOutcome MoveNoReplace(const std::string& existing, const std::string& target) {
  if (!IsCPath(existing) || !IsCPath(target)) {
    return Refused(EINVAL);
  }
  return MoveNoReplaceAt(PathAt{AT_FDCWD, existing.c_str()}, PathAt{AT_FDCWD, target.c_str()});
}

MoveOutcome MoveNoReplaceAt(PathAt existing, PathAt target) {
  bool crossDevice = false;
  return MoveNoReplaceAt(existing, target, crossDevice);
}

MoveOutcome MoveNoReplaceAt(PathAt existing, PathAt target, bool& crossDevice) {
  crossDevice = false;
  if (::renameat2(existing.Folder, existing.Name, target.Folder, target.Name, RENAME_NOREPLACE) ==
      0) {
    return MoveOutcome{true, {}};
  }
  const int error = errno;
  // EINVAL: the file system does not know the flag (older NFS, some FUSE file systems); ENOSYS:
  // the kernel does not know the call. The source is a regular file, so no other cause of EINVAL
  // (a folder moved into itself) applies.
  if (error == EINVAL || error == ENOSYS) {
    int linkError = 0;
    MoveOutcome outcome = LinkThenUnlinkAt(existing, target, linkError);
    crossDevice = linkError == EXDEV;
    return outcome;
  }
  crossDevice = error == EXDEV;
  return RefusedAt(error, existing);
}

MoveOutcome MoveByLinkThenUnlink(const std::string& existing, const std::string& target) {
  if (!IsCPath(existing) || !IsCPath(target)) {
    return Refused(EINVAL);
  }
  int linkError = 0;
  return LinkThenUnlinkAt(PathAt{AT_FDCWD, existing.c_str()}, PathAt{AT_FDCWD, target.c_str()},
                          linkError);
}

MoveOutcome ProbeMove(const std::string& existing, const std::string& target,
                      bool acrossFileSystems) {
  if (!IsCPath(existing) || !IsCPath(target)) {
    return Refused(EINVAL);
  }
  struct stat source {};
  if (::lstat(existing.c_str(), &source) != 0) {
    const int error = errno;
    MoveOutcome outcome = Refused(error);
    outcome.SourceMissing = MeansMissing(error);
    return outcome;
  }
  struct stat occupant {};
  if (::lstat(target.c_str(), &occupant) == 0) {
    return Refused(EEXIST);
  }
  int folderError = errno;  // ENOTDIR: a part of the way is no folder
  if (folderError != ENOENT && folderError != ENOTDIR) {
    return Refused(folderError);
  }
  const std::string folderPath = FolderOf(target);
  struct stat folder {};
  if (folderError == ENOENT) {
    folderError = ::stat(folderPath.c_str(), &folder) != 0 ? errno
                  : S_ISDIR(folder.st_mode)                ? 0
                                                           : ENOTDIR;
  }
  if (folderError != 0) {
    MoveOutcome outcome = Refused(folderError);
    outcome.FolderMissing = true;
    return outcome;
  }
  if (::faccessat(AT_FDCWD, folderPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return Refused(errno);
  }
  if (folder.st_dev != source.st_dev && !acrossFileSystems) {
    return Refused(EXDEV);
  }
  return MoveOutcome{true, {}};
}

}  // namespace velmora::posix
