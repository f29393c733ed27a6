#pragma once

// Two real folders on two file systems, tmpfs (/dev/shm) and the disk, for the tests of copies
// across file systems. Header only, beside test_files.h.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/test_files.h"

namespace velmora::testing {

inline struct statx StatxOf(const std::string& path) {
  struct statx file {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &file) != 0) {
    throw std::runtime_error("cannot statx " + path);
  }
  return file;
}

// The whole content of path, read in one piece: the tests here compare files of megabytes.
inline std::string ContentOf(const std::string& path) {
  const posix::UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
    throw std::runtime_error("cannot read " + path);
  }
  std::string content(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n =
        ::pread(file.Get(), content.data() + got, content.size() - got, static_cast<off_t>(got));
    if (n <= 0) {
      throw std::runtime_error("cannot read " + path);
    }
    got += static_cast<std::size_t>(n);
  }
  return content;
}

// Bytes that differ from one offset to the next and from one seed to the next.
inline std::string VariedBytes(std::size_t size, std::uint32_t seed = 1) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A file of size bytes that holds only the pieces given, at their offsets, and holes between.
inline void WriteSparse(const std::string& path, off_t size,
                        const std::vector<std::pair<off_t, std::string>>& pieces) {
  const posix::UniqueDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  for (const auto& [offset, bytes] : pieces) {
    if (::pwrite(file.Get(), bytes.data(), bytes.size(), offset) !=
        static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("cannot write " + path);
    }
  }
  if (file.Get() < 0 || ::ftruncate(file.Get(), size) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

// The user.* extended attributes of path, by name.
inline std::map<std::string, std::string> UserAttributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::vector<char> names(65536);
  const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
  for (const char* name = names.data(); length > 0 && name < names.data() + length;
       name += std::string(name).size() + 1) {
    if (std::string(name).rfind("user.", 0) != 0) {
      continue;
    }
    std::vector<char> value(65536);
    const ssize_t size = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    attributes[name] = std::string(value.data(), size > 0 ? static_cast<std::size_t>(size) : 0);
  }
  return attributes;
}

// Whether the file system of folder keeps user.* extended attributes.
inline bool KeepsUserAttributes(const std::string& folder) {
  const std::string probe = folder + "/.attribute-probe";
  WriteFile(probe, "");
  const bool kept = ::setxattr(probe.c_str(), "user.velmora.probe", "1", 1, 0) == 0;
  ::unlink(probe.c_str());
  return kept;
}

inline bool SameDevice(const std::string& a, const std::string& b) {
  const struct statx first = StatxOf(a);
  const struct statx second = StatxOf(b);
  return first.stx_dev_major == second.stx_dev_major && first.stx_dev_minor == second.stx_dev_minor;
}

// A file made immutable (chattr +i) for as long as this lives, where the file system and the
// process allow it (ext4, as root); a file that cannot leave its folder by any name.
class ImmutableFile {
 public:
  explicit ImmutableFile(std::string path) : path_(std::move(path)) { made_ = SetFlag(true); }
  ~ImmutableFile() {
    if (made_) {
      SetFlag(false);
    }
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

  bool Made() const { return made_; }

 private:
  bool SetFlag(bool on) const {
    const posix::UniqueDescriptor file(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    if (file.Get() < 0 || ::ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) != 0) {
      return false;
    }
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(file.Get(), FS_IOC_SETFLAGS, &flags) == 0;
  }

  std::string path_;
  bool made_ = false;
};

// A folder opened for the *at calls, as the batch holds one.
class FolderAt {
 public:
  explicit FolderAt(const std::string& path)
      : descriptor_(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_.Get() < 0) {
      throw std::runtime_error("cannot open " + path);
    }
  }
  int Get() const { return descriptor_.Get(); }
  // name must outlive the answer: a literal, or a string the caller keeps.
  posix::PathAt operator/(const char* name) const { return {descriptor_.Get(), name}; }

 private:
  posix::UniqueDescriptor descriptor_;
};

// A folder on tmpfs and one on the disk (TMPDIR or /tmp, or the working folder where those are
// tmpfs too). Tests are skipped, with the reason, where the two cannot be had.
class AcrossFileSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsTmpfs("/dev/shm")) {
      GTEST_SKIP() << "/dev/shm is not tmpfs on this machine";
    }
    const std::string diskBase =
        IsTmpfs(TempFolder::DefaultBase()) ? std::string(".") : TempFolder::DefaultBase();
    memory_.emplace("/dev/shm");
    disk_.emplace(diskBase);
    if (IsTmpfs(disk_->Path()) || SameDevice(disk_->Path(), memory_->Path())) {
      GTEST_SKIP() << "no folder off tmpfs: " << diskBase << " is on tmpfs";
    }
    memoryAt_.emplace(memory_->Path());
    diskAt_.emplace(disk_->Path());
  }

  const TempFolder& Memory() const { return *memory_; }
  const TempFolder& Disk() const { return *disk_; }
  const FolderAt& MemoryAt() const { return *memoryAt_; }
  const FolderAt& DiskAt() const { return *diskAt_; }

 private:
  std::optional<TempFolder> memory_;
  std::optional<TempFolder> disk_;
  std::optional<FolderAt> memoryAt_;
  std::optional<FolderAt> diskAt_;
};

}  // namespace velmora::testing
