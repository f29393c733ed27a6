#include <windows.h>

#include <vector>

#include "cli/host_services.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/win32_era_text_service.h"
#include "platform/win32/win32_file_services.h"
#include "platform/win32/win32_folder_entries.h"
#include "platform/win32/win32_locale_source.h"

namespace velmora::cli {

namespace {

MoveOutcome Refused(DWORD code) {
  return MoveOutcome{false, win32::SystemErrorText(code), code == ERROR_ALREADY_EXISTS};
}

// A list is read in pieces of this size, so that a long list never sits in memory twice.
constexpr DWORD kListPiece = 64 * 1024;

bool ReadToEnd(HANDLE file, const HostServices::PieceSink& piece, std::string& whyNot) {
  std::vector<char> buffer(kListPiece);
  while (true) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), kListPiece, &got, nullptr)) {
      const DWORD code = GetLastError();
      // A pipe whose writer is done ends this way rather than with a read of 0 bytes.
      if (code == ERROR_BROKEN_PIPE) {
        return true;
      }
      whyNot = win32::SystemErrorText(code);
      return false;
    }
    if (got == 0) {
      return true;
    }
    if (!piece(std::string_view(buffer.data(), got))) {
      return true;
    }
  }
}

class Win32HostServices final : public HostServices {
 public:
  FileServices& Files() override { return files_; }

  // Asks the questions MoveFileA answers by failing: the file is there, nothing holds the new
  // name, and the new name's folder exists.
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target) override {
    if (GetFileAttributesA(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return Refused(GetLastError());
    }
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return Refused(ERROR_ALREADY_EXISTS);
    }
    // The system's own split of the full path finds the folder, double-byte names included.
    char full[MAX_PATH] = {};
    char* name = nullptr;
    const DWORD length = GetFullPathNameA(target.c_str(), sizeof full, full, &name);
    if (length == 0 || length >= sizeof full || name == nullptr) {
      return Refused(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
    }
    const std::string folder(full, static_cast<std::size_t>(name - full));
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return Refused(ERROR_PATH_NOT_FOUND);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Refused(ERROR_DIRECTORY);
    }
    return MoveOutcome{true, {}};
  }

  LocaleSource& Locale() override { return locale_; }
  EraTextService& Eras() override { return eras_; }
  PathSyntax Syntax() const override { return kWindowsPathSyntax; }
  // No exiv2 or JSON reader is built for Windows, and the walk is not written over the Windows
  // calls yet.
  std::unique_ptr<FolderWalker> NewFolderWalker() override { return nullptr; }
  PhotoDateService* PhotoDates() override { return nullptr; }
  TakeoutDateService* TakeoutDates() override { return nullptr; }
  std::unique_ptr<FolderEntries> NewFolderNames() override {
    return std::make_unique<win32::Win32FolderEntries>();
  }
  // The Windows services move within one volume and copy nothing: they have nothing to tell.
  void TellNotices(Notice) override {}
  void ReportCopiesTo(CopyProgress*) override {}
  std::optional<StoredFile> LookAt(const std::string&) override { return std::nullopt; }

  // The journal and --undo are the Linux command's; here every run renames without a record.
  std::unique_ptr<JournalFile> OpenJournal(const std::string&, bool, std::string&) override {
    return nullptr;
  }

  // A Windows command is started from a console, and --into-pictures and --notify are refused.
  std::string PicturesFolder(std::string& whyNot) override {
    whyNot = "this build has no pictures folder";
    return {};
  }
  bool ShowNotification(const std::string&, const std::string&, bool) override { return false; }

  bool ErrorStreamIsTerminal() const override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  }
  bool OutputStreamIsTerminal() const override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  }

  CommandBuild Build() const override { return CommandBuild::Windows; }
  // --watch is the Linux command's.
  std::unique_ptr<watch::FolderEvents> WatchEvents() override { return nullptr; }
  watch::FolderLooks* WatchLooks() override { return nullptr; }
  bool ReadWholeFile(const std::string& path, const PieceSink& piece,
                     std::string& whyNot) override {
    // A folder is refused here already (access denied): CreateFileA opens one only when asked
    // for backup semantics.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      whyNot = win32::SystemErrorText(GetLastError());
      return false;
    }
    const bool read = ReadToEnd(file, piece, whyNot);
    CloseHandle(file);
    return read;
  }
  bool ReadStandardInput(const PieceSink& piece, std::string& whyNot) override {
    return ReadToEnd(GetStdHandle(STD_INPUT_HANDLE), piece, whyNot);
  }
  bool NamesNothing(const std::string& path, std::string& whyNot) override {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return false;
    }
    const DWORD code = GetLastError();
    whyNot = win32::SystemErrorText(code);
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  }
  // The longest path the system takes, in the \\?\ form; the ANSI calls refuse a longer one
  // than MAX_PATH themselves, file by file.
  std::size_t LongestPath() const override { return 32767; }

  // The texts are compiled into the bytes of the code page the program is built for (cp932), as
  // the window shows them; the command writes them as they are, as it always did.
  std::string EncodeOwnText(std::string_view text) override { return std::string(text); }

 private:
  win32::Win32FileServices files_;
  win32::Win32LocaleSource locale_;
  win32::Win32EraTextService eras_;
};

}  // namespace

std::unique_ptr<HostServices> MakeHostServices() {
  return std::make_unique<Win32HostServices>();
}

}  // namespace velmora::cli
