/*
 * Drives the Windows host services and RunCommand in process, each test with its own temporary
 * folder and its own host from MakeHostServices. ReadWhole gathers the pieces that ReadWholeFile
 * hands its callback into one result, so that the joined bytes, the return value and the reason
 * can be compared after the call. The name and read checks compare the reason the host gives with
 * win32::SystemErrorText of the code expected, rather than with a fixed string. The command test
 * runs RunCommand with string streams and checks its report, its kept line on standard error, and
 * status 2 for date sources the build lacks.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>

#include "cli/host_services.h"
#include "cli/run_command.h"
#include "core/errors/resource_strings.h"
#include "platform/win32/system_error_text.h"
#include "support/temp_folder.h"

// The Windows command's host services with the real calls, under Wine: the lists of --files-from,
// the FILE arguments that name nothing, the program's own texts, and the dates of the core's own
// sources.

namespace velmora::cli {
namespace {

using win32::testing::TempFolder;

// One read's outcome: what ReadWholeFile returned, the bytes its callback was given, and the
// reason it wrote.
struct ReadResult {
  bool Read = false;
  std::string Bytes;
  std::string WhyNot;
};

// Appends each piece as it comes and answers true every time, so the reader is never asked to stop
// early; Bytes equals the file only if the pieces arrive in order with no gap or overlap.
ReadResult ReadWhole(HostServices& host, const std::string& path) {
  ReadResult result;
  result.Read = host.ReadWholeFile(
      path,
      [&result](std::string_view piece) {
        result.Bytes.append(piece);
        return true;
      },
      result.WhyNot);
  return result;
}

TEST(Win32HostServices, ReadsAListWholeAndRefusesAFolderWithTheSystemsReason) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  const auto host = MakeHostServices();
  // Longer than one piece of the reader, with a path across the end of the first.
  std::string list;
  // The size is checked before each line is added, so the list ends with the first line that takes
  // it to 200,000 bytes or more; a line runs from 21 bytes ("C:\photos\IMG_0.JPG\r\n") upward.
  for (int i = 0; list.size() < 200'000; ++i) {
    list += "C:\\photos\\IMG_" + std::to_string(i) + ".JPG\r\n";
  }
  ASSERT_TRUE(win32::testing::WriteWholeFile(folder / "list", list));

  const ReadResult file = ReadWhole(*host, folder / "list");
  const ReadResult ofFolder = ReadWhole(*host, folder.Path());
  const ReadResult gone = ReadWhole(*host, folder / "gone");

  EXPECT_TRUE(file.Read) << file.WhyNot;
  EXPECT_EQ(file.Bytes, list);
  // A folder is refused with the access-denied text, and no piece reaches the callback.
  EXPECT_FALSE(ofFolder.Read);
  EXPECT_EQ(ofFolder.Bytes, "");
  EXPECT_EQ(ofFolder.WhyNot, win32::SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(gone.Read);
  EXPECT_EQ(gone.WhyNot, win32::SystemErrorText(ERROR_FILE_NOT_FOUND));
}

TEST(Win32HostServices, TellsAPathThatNamesNothingFromOneThatNamesAFileOrAFolder) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  ASSERT_TRUE(win32::testing::WriteWholeFile(folder / "a.jpg", "a"));
  const auto host = MakeHostServices();
  struct NameCase {
    std::string Path;
    bool Nothing;
    DWORD Code;  // the system's reason, for a path that names nothing
  };
  // A file and a folder both name something; a missing file and a file under a missing folder are
  // told apart by their codes.
  const NameCase cases[] = {
      {folder / "a.jpg", false, 0},
      {folder.Path(), false, 0},
      {folder / "gone.jpg", true, ERROR_FILE_NOT_FOUND},
      {folder / "gone\\a.jpg", true, ERROR_PATH_NOT_FOUND},
  };
  for (const NameCase& c : cases) {
    std::string whyNot;
    EXPECT_EQ(host->NamesNothing(c.Path, whyNot), c.Nothing) << c.Path;
    // The reason is checked only for a path that names nothing.
    if (c.Nothing) {
      EXPECT_EQ(whyNot, win32::SystemErrorText(c.Code)) << c.Path;
    }
  }
}

TEST(Win32HostServices, TheProgramsOwnTextsPassAsTheyAreCompiled) {
  const auto host = MakeHostServices();
  // Every compiled text must come back unchanged.
  for (const char* text : resource_strings::kAll) {
    EXPECT_EQ(host->EncodeOwnText(text), text);
  }
}

TEST(Win32Command, NamesFilesAfterTheDatesInTheirNamesShiftedAndRefusesTheReadersItLacks) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  ASSERT_TRUE(win32::testing::WriteWholeFile(folder / "IMG_20231231_233000.jpg", "x"));
  ASSERT_TRUE(win32::testing::WriteWholeFile(folder / "IMG-20240229-WA0001.jpg", "x"));
  ASSERT_TRUE(win32::testing::WriteWholeFile(folder / "notes.jpg", "x"));
  const auto host = MakeHostServices();
  std::ostringstream out;
  std::ostringstream err;

  // The first name's 2023-12-31 23:30:00 plus one hour crosses the year to 20240101003000; the
  // second gives 2024-02-29 with no time, so the hour makes it 20240229010000; notes.jpg has no
  // date and is kept.
  const int status = RunCommand({"--date-from", "name", "--shift", "+1:00", "--extensions", "jpg",
                                 folder / "IMG_20231231_233000.jpg",
                                 folder / "IMG-20240229-WA0001.jpg", folder / "notes.jpg"},
                                *host, out, err);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.str(), folder / "IMG_20231231_233000.jpg -> " + folder / "20240101003000.jpg\n" +
                           folder / "IMG-20240229-WA0001.jpg -> " +
                           folder / "20240229010000.jpg\n2 renamed, 1 kept, 0 passed over\n");
  EXPECT_EQ(err.str(), "velmora-rename: kept " + folder / "notes.jpg" + ": no date in its name\n");

  // Each source the build has no reader for is refused with status 2, even beside name.
  for (const char* source : {"metadata", "takeout"}) {
    std::ostringstream refusedOut;
    std::ostringstream refusedErr;
    EXPECT_EQ(RunCommand({"--date-from", std::string("name,") + source, folder / "notes.jpg"},
                         *host, refusedOut, refusedErr),
              2);
    // An rfind from position 0 that returns 0 means the error text begins with this phrase.
    EXPECT_EQ(refusedErr.str().rfind(std::string("velmora-rename: --date-from ") + source +
                                         " is not available in this build",
                                     0),
              0U)
        << refusedErr.str();
  }
}

}  // namespace
}  // namespace velmora::cli
