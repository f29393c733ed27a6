/*
 * Tests Win32FileServices on real files in a TempFolder: OpenExclusive's sharing and refusals,
 * ReadStamps turning UTC file times into local fields, Move's refusal to replace, and the date
 * error GetFileDateTimes raises for a stamp past 9999. Each stamp case writes times with
 * SetStamps, opens the file exclusively and compares LocalStampFields through the equality and
 * printer defined in velmora, where gtest finds them by argument lookup. Expected local hours
 * assume TZ=Europe/Berlin.
 */
#include "platform/win32/win32_file_services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"
#include "core/stamps/get_file_date_times.h"
#include "platform/win32/system_error_text.h"
#include "support/temp_folder.h"
#include "support/wine.h"

namespace velmora {

// Defined in the namespace of LocalStampFields so EXPECT_EQ finds it by argument-dependent lookup;
// all seven fields, milliseconds included, must match.
bool operator==(const LocalStampFields& a, const LocalStampFields& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
         a.Minute == b.Minute && a.Second == b.Second && a.Millisecond == b.Millisecond;
}

// gtest calls PrintTo, found the same way, to show a failing stamp as year-month-day
// hour:minute:second.millisecond instead of raw bytes.
void PrintTo(const LocalStampFields& f, std::ostream* out) {
  *out << f.Year << "-" << f.Month << "-" << f.Day << " " << f.Hour << ":" << f.Minute << ":"
       << f.Second << "." << f.Millisecond;
}

}  // namespace velmora

// These tests run with TZ=Europe/Berlin: one hour ahead of UTC in winter, two in summer.
namespace velmora::win32 {
namespace {

using testing::TempFolder;

struct LocalCase {
  const char* Name;
  FILETIME Utc;
  LocalStampFields Local;
};

class Win32FileServicesTest : public ::testing::Test {
 protected:
  // A folder that could not be created leaves every path below unusable, so the test stops here.
  void SetUp() override { ASSERT_TRUE(folder_.Valid()); }

  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; the
  // path comes back even on failure and later checks then fail.
  std::string NewFile(const std::string& name, const std::string& content = "photo") {
    const std::string path = folder_ / name;
    EXPECT_TRUE(testing::WriteWholeFile(path, content)) << path;
    return path;
  }

  TempFolder folder_;
  Win32FileServices files_;
};

// Each stamp takes the difference from UTC in force at its own date, whatever the date of the
// run: a summer stamp keeps its summer hour in winter and the other way round.
TEST_F(Win32FileServicesTest, StampsAreLocalByTheRulesOfTheirOwnDate) {
  // Winter 08:03:07 UTC reads as 09:03:07 at +1 and summer 08:03:07 as 10:03:07 at +2; the
  // new-year and before-1970 cases cross a day, month and year when the hour is added.
  const LocalCase cases[] = {
      {"winter", testing::UtcFileTime(2024, 1, 5, 8, 3, 7, 123), {2024, 1, 5, 9, 3, 7, 123}},
      {"summer", testing::UtcFileTime(2024, 7, 1, 8, 3, 7, 999), {2024, 7, 1, 10, 3, 7, 999}},
      {"new year", testing::UtcFileTime(2023, 12, 31, 23, 30, 0), {2024, 1, 1, 0, 30, 0, 0}},
      {"before 1970", testing::UtcFileTime(1969, 12, 31, 23, 0, 0, 1), {1970, 1, 1, 0, 0, 0, 1}},
  };
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = NewFile(std::string(c.Name) + ".jpg");
    // The access stamp, a winter date, reads back one hour later (12:00 to 13:00) whatever the
    // season of the write stamp, so each field is converted by its own date.
    const FILETIME access = testing::UtcFileTime(2020, 2, 29, 12, 0, 0);
    ASSERT_TRUE(testing::SetStamps(path, c.Utc, access, c.Utc));
    std::string whyNot;
    auto opened = files_.OpenExclusive(path, whyNot);
    ASSERT_NE(opened, nullptr) << whyNot;
    auto stamps = opened->ReadStamps(whyNot);
    ASSERT_TRUE(stamps.has_value()) << whyNot;
    EXPECT_EQ(stamps->LastWrite, c.Local);
    EXPECT_EQ(stamps->LastAccess, (LocalStampFields{2020, 2, 29, 13, 0, 0, 0}));
    ASSERT_TRUE(stamps->Creation.has_value());
    EXPECT_EQ(*stamps->Creation, c.Local);
  }
}

TEST_F(Win32FileServicesTest, CreationStampIsItsOwnWhereTheFileSystemKeepsOne) {
  if (testing::RunningUnderWine()) {
    GTEST_SKIP() << "Wine keeps no birth time; it reports the last write as the creation time";
  }
  const std::string path = NewFile("a.png");
  // Creation is set apart from the other two stamps, so a creation time taken from the last write
  // would not match.
  ASSERT_TRUE(testing::SetStamps(path, testing::UtcFileTime(2001, 3, 4, 5, 6, 7),
                                 testing::UtcFileTime(2024, 1, 1, 0, 0, 0),
                                 testing::UtcFileTime(2024, 1, 1, 0, 0, 0)));
  std::string whyNot;
  auto stamps = files_.OpenExclusive(path, whyNot)->ReadStamps(whyNot);
  ASSERT_TRUE(stamps && stamps->Creation);
  // 05:06:07 UTC in March, before summer time starts, reads as 06:06:07.
  EXPECT_EQ(*stamps->Creation, (LocalStampFields{2001, 3, 4, 6, 6, 7, 0}));
}

TEST_F(Win32FileServicesTest, AHeldFileLetsNoOtherOpenShareIt) {
  const std::string path = NewFile("held.jpg");
  std::string whyNot;
  {
    auto held = files_.OpenExclusive(path, whyNot);
    ASSERT_NE(held, nullptr) << whyNot;
    // Even a reader that offers to share reading and writing is refused while the file is held.
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    // A second OpenExclusive of the same path is refused with the system's own text for the
    // sharing violation.
    EXPECT_EQ(files_.OpenExclusive(path, whyNot), nullptr);
    EXPECT_EQ(whyNot, SystemErrorText(ERROR_SHARING_VIOLATION));
  }
  // Destroying the opened file closed it.
  EXPECT_NE(files_.OpenExclusive(path, whyNot), nullptr) << whyNot;
}

TEST_F(Win32FileServicesTest, AFileOpenElsewhereIsNotOpened) {
  const std::string path = NewFile("elsewhere.jpg");
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::string whyNot;
  // The outside reader shares reading, yet the exclusive open still fails.
  EXPECT_EQ(files_.OpenExclusive(path, whyNot), nullptr);
  EXPECT_EQ(whyNot, SystemErrorText(ERROR_SHARING_VIOLATION));
  CloseHandle(reader);
}

TEST_F(Win32FileServicesTest, FoldersAndMissingFilesAreNotOpened) {
  const std::string folder = folder_ / "album.jpg";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  // A folder named like a picture, a missing file and a path through missing folders each fail
  // with some reason; the text is not pinned since it differs by cause.
  for (const std::string& path : {folder, folder_ / "gone.jpg", folder_ / "no\\such\\x.png"}) {
    SCOPED_TRACE(path);
    std::string whyNot;
    EXPECT_EQ(files_.OpenExclusive(path, whyNot), nullptr);
    EXPECT_FALSE(whyNot.empty());
  }
}

TEST_F(Win32FileServicesTest, MoveRenamesInPlace) {
  const std::string from = NewFile("a.jpg", "first");
  const MoveOutcome outcome = files_.Move(from, folder_ / "20240105090307.jpg");
  EXPECT_TRUE(outcome.Moved) << outcome.WhyNot;
  EXPECT_FALSE(testing::Exists(from));
  EXPECT_EQ(testing::ReadWholeFile(folder_ / "20240105090307.jpg"), "first");
}

TEST_F(Win32FileServicesTest, MoveNeverReplacesAndChangesNothingWhenRefused) {
  const std::string from = NewFile("a.jpg", "first");
  const std::string taken = NewFile("b.jpg", "second");
  // b.jpg exists, so Move reports TargetExists with the ERROR_ALREADY_EXISTS text, and both files
  // keep their content.
  const MoveOutcome outcome = files_.Move(from, taken);
  EXPECT_FALSE(outcome.Moved);
  EXPECT_TRUE(outcome.TargetExists);
  EXPECT_EQ(outcome.WhyNot, SystemErrorText(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(testing::ReadWholeFile(from), "first");
  EXPECT_EQ(testing::ReadWholeFile(taken), "second");
}

TEST_F(Win32FileServicesTest, MoveIntoAMissingFolderIsRefused) {
  const std::string from = NewFile("a.jpg", "first");
  // A missing parent folder is a failure that is no collision, so TargetExists stays false.
  const MoveOutcome outcome = files_.Move(from, folder_ / "missing\\b.jpg");
  EXPECT_FALSE(outcome.Moved);
  EXPECT_FALSE(outcome.TargetExists);
  EXPECT_FALSE(outcome.WhyNot.empty());
  EXPECT_EQ(testing::ReadWholeFile(from), "first");
}

// A stamp past 9999 is what a file can really bring to the date error. Only some file systems
// keep such a stamp: Wine's view of a Linux tmpfs does, a Linux ext4 clamps it.
TEST(Win32FileServicesFarFuture, AStampAfter9999GivesTheDateErrorAndTheFileIsClosed) {
  // The path to /dev/shm on Wine's Z: drive; where that folder cannot be made, the test is
  // skipped.
  TempFolder folder("Z:\\dev\\shm");
  if (!folder.Valid()) GTEST_SKIP() << "no tmpfs folder here";
  const std::string path = folder / "future.bmp";
  ASSERT_TRUE(testing::WriteWholeFile(path, "x"));
  const FILETIME future = testing::UtcFileTime(10000, 1, 1, 12, 0, 0);
  ASSERT_TRUE(testing::SetAllStamps(path, future));
  // Reading the stamp back shows whether the file system kept year 10000 rather than clamping it.
  if (testing::Ticks(*testing::LastWriteTime(path)) != testing::Ticks(future)) {
    GTEST_SKIP() << "this file system does not keep a stamp past 9999";
  }
  Win32FileServices files;
  std::string whyNot;
  auto stamps = files.OpenExclusive(path, whyNot)->ReadStamps(whyNot);
  ASSERT_TRUE(stamps.has_value()) << whyNot;
  // Noon UTC in January reads as 13:00 at +1; the fields come back even though the year is past
  // 9999.
  EXPECT_EQ(stamps->LastWrite, (LocalStampFields{10000, 1, 1, 13, 0, 0, 0}));

  // GetFileDateTimes must throw EConvertError with the date-encoding message when it turns those
  // fields into a date.
  try {
    GetFileDateTimes(path, files, whyNot);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), resource_strings::kDateEncodeError);
  }
  // Opening again succeeds only if the throw released the exclusive handle.
  EXPECT_NE(files.OpenExclusive(path, whyNot), nullptr) << "still held: " << whyNot;
}

TEST(SystemErrorText, IsTheSystemsOwnTextWithoutTheLineBreak) {
  const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  // The text must not be the fallback form, which starts with "error ".
  EXPECT_NE(text.rfind("error ", 0), 0u) << text;
  // A code with no system message gives "error " and the code in decimal: 0x3FFFFFFF is
  // 1073741823.
  EXPECT_EQ(SystemErrorText(0x3FFFFFFF), "error 1073741823");
}

}  // namespace
}  // namespace velmora::win32
