/*
 * Gives Windows tests a fresh folder, named from the process id and a counter, that its destructor
 * empties and removes depth first, plus small ANSI helpers that write, read and test files and set
 * or read their file times. Valid must be checked before the folder is used, since a failed
 * creation leaves the path empty. UtcFileTime builds a FILETIME from calendar fields, and Ticks
 * joins its halves so two times compare as one integer.
 */
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::win32::testing {

// A fresh folder for one test, removed with everything in it when the test ends. Paths are ANSI
// bytes, as the program sees them.
class TempFolder {
 public:
  // base: the folder to create it in; the system's temporary folder when empty.
  explicit TempFolder(std::string base = {}) {
    if (base.empty()) {
      char temp[MAX_PATH + 1] = {};
      GetTempPathA(sizeof temp, temp);
      base = temp;
    }
    // The backslash is added only when absent, so a base given with or without one yields a single
    // separator.
    if (!base.empty() && base.back() != '\\') base += '\\';
    // The counter is shared by every TempFolder in the process and never reset, so two folders in
    // one test get different names, such as velmora-1234-1 and velmora-1234-2.
    static unsigned serial = 0;
    for (;;) {
      path_ = base + "velmora-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++serial);
      // A name left by an earlier run fails with ERROR_ALREADY_EXISTS and the loop tries the next
      // number; any other failure gives up with an empty path, which Valid reports and the
      // destructor skips.
      if (CreateDirectoryA(path_.c_str(), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        path_.clear();
        break;
      }
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    if (!path_.empty()) RemoveTree(path_);
  }

  bool Valid() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  // The full path of name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  // Deletes depth first, because RemoveDirectoryA removes only an empty folder. Failures are
  // ignored, so a file still held open stays behind with its folders.
  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        // The listing includes the folder itself and its parent; recursing into them would climb
        // out of the tree.
        if (name == "." || name == "..") continue;
        const std::string full = folder + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          // Clearing the attributes first lets DeleteFileA remove a file a test made read-only.
          SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string path_;
};

inline bool WriteWholeFile(const std::string& path, const std::string& content) {
  // CREATE_NEW fails on an existing file, so a helper call never overwrites one; share mode 0
  // keeps others out while it writes.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as failure, as does a failed call.
  return ok && written == content.size();
}

inline std::optional<std::string> ReadWholeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
  CloseHandle(file);
  return content;
}

inline bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A UTC instant as a file time.
inline FILETIME UtcFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                            WORD millisecond = 0) {
  SYSTEMTIME time = {};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = millisecond;
  FILETIME result = {};
  SystemTimeToFileTime(&time, &result);
  return result;
}

// Gives the file all three stamps (creation, last access, last write) in one call.
inline bool SetStamps(const std::string& path, const FILETIME& creation, const FILETIME& lastAccess,
                      const FILETIME& lastWrite) {
  // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs; share mode 0 makes this fail while the
  // file is open elsewhere.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = SetFileTime(file, &creation, &lastAccess, &lastWrite);
  CloseHandle(file);
  return ok != FALSE;
}

inline bool SetAllStamps(const std::string& path, const FILETIME& stamp) {
  return SetStamps(path, stamp, stamp, stamp);
}

inline std::optional<FILETIME> LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data.ftLastWriteTime;
}

// The two halves form one count of 100-nanosecond intervals, so a stamp read back can be compared
// exactly with the one written.
inline std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

}  // namespace velmora::win32::testing
