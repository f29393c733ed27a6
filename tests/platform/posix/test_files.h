#pragma once

// Real files in a temporary folder, for the tests of the file services, the batch and the
// command. Header only, so each test program takes it without a library of its own.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::testing {

// A fresh folder below base (TMPDIR, else /tmp), removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(std::string base = DefaultBase()) {
    std::string pattern = base + "/velmora-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed in " + base);
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  static std::string DefaultBase() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  }

 private:
  std::string path_;
};

// Whether folder lies on tmpfs, the file system that keeps stamps far past the year 9999.
inline bool IsTmpfs(const std::string& folder) {
  constexpr long kTmpfsMagic = 0x01021994;
  struct statfs info {};
  return ::statfs(folder.c_str(), &info) == 0 && info.f_type == kTmpfsMagic;
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

// Writes the file path until its file system refuses more: a disk run full for real. False when
// the file cannot be made.
inline bool FillFileSystem(const std::string& path) {
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    return false;
  }
  const std::string block(4096, 'x');
  while (::write(out, block.data(), block.size()) > 0) {
  }
  ::close(out);
  return true;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The names in folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Seconds since 1970 of a local date and time, by the time zone of the test (TZ).
inline std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  ::tzset();
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&fields));
}

// Sets the last-access and last-write stamps. False when the file system does not keep them as
// given (ext4 stops at 2446; tmpfs takes any 64-bit second).
// Seconds of 1 January of a year, 00:00 UTC (days from 1970 by the civil rule), also for years
// past 9999, which only tmpfs keeps as stamps.
inline std::int64_t SecondsOfNewYear(std::int64_t year) {
  const std::int64_t y = year - 1;
  return (365 * y + y / 4 - y / 100 + y / 400 - 719162) * 86400;
}

inline bool SetStamps(const std::string& path, std::int64_t accessSeconds,
                      std::int64_t writeSeconds, long accessNanoseconds = 0,
                      long writeNanoseconds = 0) {
  const struct timespec times[2] = {{static_cast<time_t>(accessSeconds), accessNanoseconds},
                                    {static_cast<time_t>(writeSeconds), writeNanoseconds}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_atim.tv_sec == accessSeconds &&
         info.st_mtim.tv_sec == writeSeconds;
}

inline bool SetWriteStamp(const std::string& path, std::int64_t seconds) {
  return SetStamps(path, seconds, seconds);
}

// A file with content whose last-write (and last-access) stamp is seconds.
inline void MakeFile(const std::string& path, std::int64_t seconds,
                     const std::string& content = "content") {
  WriteFile(path, content);
  if (!SetWriteStamp(path, seconds)) {
    throw std::runtime_error("cannot set the stamps of " + path);
  }
}

// The birth time of path written as yyyymmddhhnnss in local time; empty where none is recorded.
inline std::string BirthName(const std::string& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0 ||
      (info.stx_mask & STATX_BTIME) == 0) {
    return {};
  }
  const std::time_t seconds = static_cast<std::time_t>(info.stx_btime.tv_sec);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

// A second open of path that holds an exclusive flock, as another program would.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY)) {}
  ~HeldFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  // Whether the lock could be taken now, without waiting.
  bool Lock() const { return descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int descriptor_;
};

}  // namespace velmora::testing
