/*
 * Copies the built program into a temporary folder under a name each test picks, starts it with a
 * chosen show command, and finds its main and hidden windows by class name within its process. The
 * tests then read window state and captions, drive closing or a session end by messages, and check
 * the exit status. StartedProgram owns the process for its lifetime and ends it if a test leaves
 * it running. The last test only loads the program file as data to inspect its icon group and
 * manifest resources.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// The program file itself, started as the desktop starts it: its show requests, its title, the
// end of a session, its exit status and its resources. VELMORA_PROGRAM is its path on the Linux
// side, which Wine's drive Z: reaches.
namespace velmora::win32 {
namespace {

// The Linux path is turned into a drive Z: path by swapping each slash for a backslash, e.g.
// "/out/velmora.exe" becomes "Z:\out\velmora.exe".
std::string ProgramPath() {
  std::string path = "Z:" VELMORA_PROGRAM;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

struct ProgramWindows {
  HWND Main = nullptr;
  HWND Hidden = nullptr;
  DWORD Process = 0;
};

// Always returns TRUE, so EnumWindows visits every top-level window; windows of other processes
// are skipped, and a later match of either class overwrites an earlier one.
BOOL CALLBACK FindProgramWindows(HWND window, LPARAM lParam) {
  auto* found = reinterpret_cast<ProgramWindows*>(lParam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != found->Process) return TRUE;
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "TForm1") found->Main = window;
  if (std::string(name) == "TApplication") found->Hidden = window;
  return TRUE;
}

// Captions longer than 255 characters come back cut short.
std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A started copy of the program under a file name of the test's choosing.
class StartedProgram {
 public:
  // If the copy fails, for instance because the name already exists in the folder, or the process
  // does not start, the constructor returns early and Started() stays false.
  StartedProgram(const testing::TempFolder& folder, const std::string& fileName, WORD showCommand) {
    const std::string copy = folder / fileName;
    if (!CopyFileA(ProgramPath().c_str(), copy.c_str(), TRUE)) return;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommand;
    // The path is quoted because names like "My.Photo Tool.exe" contain spaces; CreateProcessA may
    // write into this buffer, hence a non-const string.
    std::string commandLine = "\"" + copy + "\"";
    if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.Path().c_str(), &startup, &process_)) {
      return;
    }
    windows_.Process = process_.dwProcessId;
    WaitForInputIdle(process_.hProcess, 20000);
    // After the idle wait, polls at most 200 times at 50 ms, about ten seconds, until both windows
    // are found and the main one is visible.
    for (int tries = 0; tries < 200 && (windows_.Main == nullptr || windows_.Hidden == nullptr ||
                                        !IsWindowVisible(windows_.Main));
         ++tries) {
      EnumWindows(&FindProgramWindows, reinterpret_cast<LPARAM>(&windows_));
      Sleep(50);
    }
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  // A process still running is terminated with status 99 and given up to five seconds to end
  // before its handles are closed.
  ~StartedProgram() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
      }
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }

  // Visibility is not required here, so the windows may be found even if the main window never
  // showed within the polling.
  bool Started() const { return windows_.Main != nullptr && windows_.Hidden != nullptr; }
  HWND Main() const { return windows_.Main; }
  HWND Hidden() const { return windows_.Hidden; }

  // The exit status once the process has ended; -1 when it has not within the time.
  long ExitStatus(DWORD timeoutMs = 20000) const {
    // Returns -1 as well when the wait fails rather than times out.
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<long>(status);
  }

 private:
  PROCESS_INFORMATION process_ = {};
  ProgramWindows windows_;
};

TEST(ProgramFile, ShowCommand7OpensMinimisedAndClosingEndsWithStatus0) {
  testing::TempFolder folder;
  StartedProgram program(folder, "PHOTO.EXE", SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(IsIconic(program.Main()));
  EXPECT_EQ(GetWindowLongPtrA(program.Main(), GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
  EXPECT_EQ(TextOf(program.Main()), "Velmora");
  // The title follows the program file's name; the window's caption does not.
  EXPECT_EQ(TextOf(program.Hidden()), "Photo");
  // Restored before closing, so closing happens from a normal window state.
  ShowWindow(program.Main(), SW_RESTORE);
  PostMessageA(program.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitStatus(), 0);
}

TEST(ProgramFile, ShowCommand3OpensMaximised) {
  testing::TempFolder folder;
  StartedProgram program(folder, "My.Photo Tool.exe", SW_SHOWMAXIMIZED);
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(IsZoomed(program.Main()));
  EXPECT_EQ(TextOf(program.Hidden()), "My");
  PostMessageA(program.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitStatus(), 0);
}

TEST(ProgramFile, TheEndOfTheSessionIsAgreedToAndEndsTheProgram) {
  testing::TempFolder folder;
  StartedProgram program(folder, "velmora.exe", SW_SHOWNORMAL);
  ASSERT_TRUE(program.Started());
  for (HWND window : {program.Main(), program.Hidden()}) {
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG with a five-second limit makes a hung program fail the assertion instead of
    // blocking the test.
    ASSERT_NE(
        SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF),
                            SMTO_ABORTIFHUNG, 5000, &answer),
        0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(program.Main(), WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
  EXPECT_EQ(program.ExitStatus(), 0);
}

// Padding makes sizeof this struct 16, while an entry in the resource is 14 bytes, so the copy
// below takes sizeof entry - 2.
struct IconDirectoryEntry {
  BYTE Width, Height, Colours, Reserved;
  WORD Planes, BitCount;
  DWORD BytesInResource;
  WORD Id;
};

TEST(ProgramFile, CarriesItsIconAndManifest) {
  HMODULE file = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr);
  HRSRC group = FindResourceA(file, "MAINICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  const auto* header = static_cast<const WORD*>(LockResource(LoadResource(file, group)));
  // The group header is three WORDs: reserved, type and image count; the first entry starts at
  // byte 6.
  ASSERT_EQ(header[2], 1) << "one image";
  IconDirectoryEntry entry;
  std::memcpy(&entry, reinterpret_cast<const BYTE*>(header) + 6, sizeof entry - 2);
  EXPECT_EQ(entry.Width, 32);
  EXPECT_EQ(entry.Height, 32);
  EXPECT_EQ(entry.BitCount, 32);

  HRSRC manifest = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                         SizeofResource(file, manifest));
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  FreeLibrary(file);
}

}  // namespace
}  // namespace velmora::win32
