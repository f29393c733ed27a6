#include "platform/win32/win32_file_services.h"

#include <windows.h>

#include <optional>

#include "platform/win32/system_error_text.h"

namespace velmora::win32 {
namespace {

LocalStampFields FieldsOf(const SYSTEMTIME& time) {
  return LocalStampFields{time.wYear,   time.wMonth,  time.wDay,         time.wHour,
                          time.wMinute, time.wSecond, time.wMilliseconds};
}

// A UTC file time in local time by the time-zone rules in force at that very date, so that a
// photo taken in summer keeps its summer hour when the batch runs in winter.
// (FileTimeToLocalFileTime would shift every stamp by today's difference from UTC.)
std::optional<LocalStampFields> LocalFields(const FILETIME& utc, std::string& whyNot) {
  SYSTEMTIME utcTime;
  if (!FileTimeToSystemTime(&utc, &utcTime)) {
    whyNot = SystemErrorText(GetLastError());
    return std::nullopt;
  }
  SYSTEMTIME localTime;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime)) {
    // Only a stamp at the far end of the calendar has no local time (the shift would leave it);
    // its year is far past 9999 either way, and refusing it there is what the batch must do.
    if (utcTime.wYear > 9999) {
      return FieldsOf(utcTime);
    }
    whyNot = SystemErrorText(GetLastError());
    return std::nullopt;
  }
  return FieldsOf(localTime);
}

class Win32OpenedFile final : public OpenedFile {
 public:
  explicit Win32OpenedFile(HANDLE handle) : handle_(handle) {}
  Win32OpenedFile(const Win32OpenedFile&) = delete;
  Win32OpenedFile& operator=(const Win32OpenedFile&) = delete;
  ~Win32OpenedFile() override { CloseHandle(handle_); }

  std::optional<FileStampFields> ReadStamps(std::string& whyNot) override {
    FILETIME creation, lastAccess, lastWrite;
    if (!GetFileTime(handle_, &creation, &lastAccess, &lastWrite)) {
      whyNot = SystemErrorText(GetLastError());
      return std::nullopt;
    }
    auto creationFields = LocalFields(creation, whyNot);
    auto lastWriteFields = LocalFields(lastWrite, whyNot);
    auto lastAccessFields = LocalFields(lastAccess, whyNot);
    if (!creationFields || !lastWriteFields || !lastAccessFields) {
      return std::nullopt;
    }
    return FileStampFields{creationFields, *lastWriteFields, *lastAccessFields};
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<OpenedFile> Win32FileServices::OpenExclusive(const std::string& path,
                                                             std::string& whyNot) {
  // A folder cannot be opened this way (that would take FILE_FLAG_BACKUP_SEMANTICS), so a folder
  // named like a photo is refused here.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    whyNot = SystemErrorText(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32OpenedFile>(handle);
}

MoveOutcome Win32FileServices::Move(const std::string& existing, const std::string& target) {
  // MoveFileA never replaces: onto an existing file it fails with ERROR_ALREADY_EXISTS.
  if (MoveFileA(existing.c_str(), target.c_str())) {
    return MoveOutcome{true, {}};
  }
  const DWORD error = GetLastError();
  return MoveOutcome{false, SystemErrorText(error),
                     error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS};
}

}  // namespace velmora::win32
