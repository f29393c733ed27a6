/*
 * Answers the watch's questions about the disk with Linux calls: the two clocks, one file's lstat,
 * one folder's listing, and whether its file system sends inotify events for what is written from
 * elsewhere. Look and List never follow a symbolic link, and both count a link as a file. List
 * takes each entry's kind from readdir and falls back to fstatat only where the file system leaves
 * it unknown. A failed Look gives a default FileLook, and a failed List gives a message in whyNot.
 */
#include "platform/posix/watch/posix_folder_looks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

using watch::FileLook;

watch::Span Since(const timespec& time) {
  // One span since the clock's epoch: {2, 500000000} gives 2.5 s.
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

watch::Span Clock(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return Since(now);
}

FileLook::Kind KindOfMode(mode_t mode) {
  // Uses the link's own mode, as lstat gives it, not that of the file it points to.
  if (S_ISREG(mode) || S_ISLNK(mode)) {
    return FileLook::Kind::File;
  }
  return S_ISDIR(mode) ? FileLook::Kind::Folder : FileLook::Kind::Other;
}

// The file systems that send no inotify events for what is written from elsewhere, by the
// magic numbers of statfs(2).
struct QuietFileSystem {
  decltype(statfs::f_type) Magic;
  const char* Name;
};
// Matched one by one in SendsEvents; the first equal magic gives the name reported.
constexpr std::array<QuietFileSystem, 10> kQuietFileSystems = {{
    {0x6969, "nfs"},
    {0x517B, "smb"},
    {static_cast<decltype(statfs::f_type)>(0xFF534D42), "cifs"},
    {static_cast<decltype(statfs::f_type)>(0xFE534D42), "smb2"},
    {0x65735546, "fuse"},
    {0x01021997, "9p"},
    {0x00C36400, "ceph"},
    {0x5346414F, "afs"},
    {0x73757245, "coda"},
    {0x564C, "ncp"},
}};

}  // namespace

watch::Moment PosixFolderLooks::Now() {
  return Clock(CLOCK_MONOTONIC);
}

watch::WallTime PosixFolderLooks::WallNow() {
  return Clock(CLOCK_REALTIME);
}

FileLook PosixFolderLooks::Look(const std::string& path) {
  struct stat info {};
  // A path IsCPath refuses, or a failed lstat, gives the default FileLook.
  if (!IsCPath(path) || ::lstat(path.c_str(), &info) != 0) {
    return FileLook{};
  }
  return FileLook{KindOfMode(info.st_mode),
                  static_cast<std::uint64_t>(info.st_dev),
                  static_cast<std::uint64_t>(info.st_ino),
                  static_cast<std::uint64_t>(info.st_size),
                  Since(info.st_mtim),
                  Since(info.st_ctim)};
}

bool PosixFolderLooks::List(const std::string& folder, std::vector<watch::ListedEntry>& entries,
                            std::string& whyNot) {
  // O_DIRECTORY refuses a non-folder, and O_NOFOLLOW makes a link to a folder fail instead of
  // being listed.
  const int descriptor =
      IsCPath(folder) ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                      : -1;
  DIR* listing = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr;
  if (listing == nullptr) {
    whyNot = SystemErrorText(IsCPath(folder) ? errno : EINVAL);
    // fdopendir failed, so the descriptor is still this code's to close; once fdopendir succeeds,
    // closedir closes it.
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    return false;
  }
  int error = 0;
  while (true) {
    // readdir returns null both at the end and on an error; only errno, cleared first, tells them
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    FileLook::Kind kind = FileLook::Kind::Other;
    switch (entry->d_type) {
      case DT_REG:
      case DT_LNK:
        kind = FileLook::Kind::File;
        break;
      case DT_DIR:
        kind = FileLook::Kind::Folder;
        break;
      case DT_UNKNOWN: {
        struct stat info {};
        // Some file systems give DT_UNKNOWN; the entry is then looked at by name, without
        // following links.
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
          continue;  // gone since the listing
        }
        kind = KindOfMode(info.st_mode);
        break;
      }
      // Devices, pipes and sockets stay Other.
      default:
        break;
    }
    // Entries are appended, so those read before an error stay in entries.
    entries.push_back(watch::ListedEntry{entry->d_name, kind});
  }
  ::closedir(listing);
  if (error != 0) {
    whyNot = SystemErrorText(error);
    return false;
  }
  return true;
}

bool PosixFolderLooks::SendsEvents(const std::string& folder, std::string& fileSystem) {
  struct statfs info {};
  if (!IsCPath(folder) || ::statfs(folder.c_str(), &info) != 0) {
    return true;  // what cannot be told is watched as it can be
  }
  for (const QuietFileSystem& quiet : kQuietFileSystems) {
    // fileSystem is written only here, for a quiet one.
    if (info.f_type == quiet.Magic) {
      fileSystem = quiet.Name;
      return false;
    }
  }
  return true;
}

}  // namespace velmora::posix
