#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "locale_bytes.h"
#include "platform/icu/locale_environment.h"
#include "platform/posix/test_files.h"
#include "screen_rows.h"

// The real velmora-rename on real files. The program runs with TZ=Europe/Berlin and LC_ALL=C, so
// the regional values are their fallbacks.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::Exists;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

constexpr char kDateError[] = "日付に変換できない値が渡されました";
constexpr char kTimeError[] = "時刻に変換できない値が渡されました";
const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);

CommandResult RunRename(std::vector<std::string> args, const std::string& input = {}) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args), input);
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

struct FormatCase {
  std::vector<std::string> Args;
  int Status;
  std::string Out;
  std::string Err;  // compared whole when Status is 0 or 1; for 2 only its start
};

const std::string kUsage = "velmora-rename: ";

TEST(VelmoraRenameAt, PrintsWhatThePatternMakesOfTheDateTime) {
  const FormatCase cases[] = {
      {{"--pattern", "yyyymmddhhnnss", "--at", "2024-01-05 09:03:07"}, 0, "20240105090307\n", ""},
      {{"--at", "2024-01-05 09:03:07"}, 0, "20240105090307\n", ""},
      {{"--at=2024-01-05 09:03:07", "--pattern=yyyy-mm-dd hh-mm"}, 0, "2024-01-05 09-03\n", ""},
      {{"--pattern", "", "--at", "2024-01-05 09:03:07"}, 0, "1/5/24 9:03:07 am\n", ""},
      {{"--pattern", "''", "--at", "2024-01-05 09:03:07"}, 0, "\n", ""},
      {{"--pattern", "zzz", "--at", "2024-01-05 09:03:07.005"}, 0, "005\n", ""},
      // Fields that form no date-time: the value given, then the system's own text.
      {{"--at", "1900-02-29 00:00:00"},
       1,
       "",
       "velmora-rename: --at '1900-02-29 00:00:00': " + std::string(kDateError) + "\n"},
      {{"--at", "2024-02-30 10:00:00"},
       1,
       "",
       "velmora-rename: --at '2024-02-30 10:00:00': " + std::string(kDateError) + "\n"},
      {{"--at", "2024-01-05 24:00:00"},
       1,
       "",
       "velmora-rename: --at '2024-01-05 24:00:00': " + std::string(kTimeError) + "\n"},
      // The date is looked at first.
      {{"--at=2024-13-01 24:00:00"},
       1,
       "",
       "velmora-rename: --at '2024-13-01 24:00:00': " + std::string(kDateError) + "\n"},
      {{"--at", "10000-01-01 00:00:00"}, 2, "", kUsage},
      {{"--at", "2024-01-05"}, 2, "", kUsage},
      {{"--at", "2024-01-05T09:03:07"}, 2, "", kUsage},
      {{"--at", "2024-01-05 09:03:07.5"}, 2, "", kUsage},
      {{"--at", "2024-01-05 09:03:07", "a.jpg"}, 2, "", kUsage},
      {{"--at", "2024-01-05 09:03:07", "--dry-run"}, 2, "", kUsage},
      {{"--at"}, 2, "", kUsage},
  };
  for (const FormatCase& c : cases) {
    const CommandResult result = RunRename(c.Args);
    const std::string shown = ::testing::PrintToString(c.Args);
    EXPECT_EQ(result.Status, c.Status) << shown;
    EXPECT_EQ(result.Out, c.Out) << shown;
    if (c.Status == 2) {
      EXPECT_TRUE(StartsWith(result.Err, c.Err)) << shown << result.Err;
    } else {
      EXPECT_EQ(result.Err, c.Err) << shown;
    }
  }
}

TEST(VelmoraRenameCommandLine, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", "a.jpg"},
      {"-x"},
      {"--created", "--modified", "a.jpg"},
      {"--null", "a.jpg"},
      {"--pattern"},
      {"--dry-run=yes", "a.jpg"},
      {"--files-from", "/nonexistent/list"},
  };
  for (const auto& args : cases) {
    const CommandResult result = RunRename(args);
    EXPECT_EQ(result.Status, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(StartsWith(result.Err, kUsage)) << result.Err;
    EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
  }
}

TEST(VelmoraRenameCommandLine, HelpAndVersion) {
  const CommandResult help = RunRename({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(StartsWith(help.Out, "Usage: velmora-rename")) << help.Out;
  EXPECT_EQ(RunRename({"-h"}).Out, help.Out);

  const CommandResult version = RunRename({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, std::string("velmora-rename ") + VELMORA_VERSION + "\n");
}

class VelmoraRenameFiles : public ::testing::Test {
 protected:
  TempFolder folder;
};

// A second run over files it named: each has its name already, which is said as such, not as
// a taken name; a file whose name another holds with the same bytes is a duplicate of it.
TEST_F(VelmoraRenameFiles, AFileThatBearsItsNewNameIsToldSo) {
  MakeFile(folder / "20240105090307.jpg", kJan5, "a");
  MakeFile(folder / "copy.jpg", kJan5, "a");

  const CommandResult result =
      RunRename({"--no-journal", folder / "20240105090307.jpg", folder / "copy.jpg"});

  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "velmora-rename: kept " + folder / "20240105090307.jpg" +
                            ": it has that name already\n" + "velmora-rename: kept " +
                            folder / "copy.jpg" + ": a duplicate of " +
                            folder / "20240105090307.jpg\n");
}

TEST_F(VelmoraRenameFiles, RenamesReportsAndCounts) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", kJan5, "b");
  MakeFile(folder / "c.txt", kJan5, "c");
  MakeFile(folder / "d.png", LocalSeconds(2024, 7, 1, 12, 0, 0), "d");

  const CommandResult result =
      RunRename({folder / "a.jpg", folder / "b.jpg", folder / "c.txt", folder / "d.png"});

  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, folder / "a.jpg -> " + folder / "20240105090307.jpg\n" +
                            folder / "d.png -> " + folder / "20240701120000.png\n" +
                            "2 renamed, 1 kept, 1 passed over\n");
  EXPECT_EQ(result.Err, "velmora-rename: kept " + folder / "b.jpg: File exists\n");
  EXPECT_EQ(
      NamesIn(folder.Path()),
      (std::vector<std::string>{"20240105090307.jpg", "20240701120000.png", "b.jpg", "c.txt"}));
  EXPECT_EQ(ReadFile(folder / "20240105090307.jpg"), "a");
  EXPECT_EQ(ReadFile(folder / "b.jpg"), "b");
}

TEST_F(VelmoraRenameFiles, OptionsChooseStampPatternAndExtensions) {
  MakeFile(folder / "a.TXT", kJan5);
  MakeFile(folder / "b.jpg", kJan5);
  MakeFile(folder / "c.png", LocalSeconds(2001, 2, 3, 4, 5, 6));
  const std::string birth = testing::BirthName(folder / "c.png");

  const CommandResult modified = RunRename(
      {"--pattern", "yyyy-mm-dd", "--extensions", "TXT,png", folder / "a.TXT", folder / "b.jpg"});
  EXPECT_EQ(modified.Status, 0);
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"2024-01-05.TXT", "b.jpg", "c.png"}));

  if (birth.empty()) {
    GTEST_SKIP() << "the file system of " << folder.Path() << " records no birth time";
  }
  const CommandResult created = RunRename({"--created", folder / "c.png"});
  EXPECT_EQ(created.Status, 0);
  EXPECT_TRUE(Exists(folder / (birth + ".png"))) << created.Out << created.Err;
}

TEST_F(VelmoraRenameFiles, DryRunForeseesTheRunAndChangesNothing) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", kJan5, "b");
  MakeFile(folder / "c.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0), "c");
  std::filesystem::create_directory(folder / "d.jpg");
  const std::vector<std::string> args = {folder / "a.jpg", folder / "b.jpg", folder / "c.jpg",
                                         folder / "d.jpg"};
  std::vector<std::string> dryArgs = args;
  dryArgs.insert(dryArgs.begin(), "--dry-run");

  const CommandResult dry = RunRename(dryArgs);
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  const CommandResult real = RunRename(args);

  EXPECT_EQ(dry.Status, 0);
  EXPECT_EQ(real.Status, 0);
  const std::string renamedLines = folder / "a.jpg -> " + folder / "20240105090307.jpg\n" +
                                   folder / "c.jpg -> " + folder / "20240106000000.jpg\n";
  EXPECT_EQ(dry.Out, renamedLines + "2 to rename, 2 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(real.Out, renamedLines + "2 renamed, 2 kept, 0 passed over\n");
  EXPECT_NE(dry.Err.find("kept " + folder / "b.jpg"), std::string::npos) << dry.Err;
  EXPECT_NE(dry.Err.find("kept " + folder / "d.jpg: Is a directory"), std::string::npos);
}

TEST_F(VelmoraRenameFiles, PathsFromListsByteForByte) {
  // A name with a newline needs the NUL-separated list; a name that is not UTF-8 goes as it is.
  const std::string newline = folder / "new\nline.jpg";
  const std::string latin1 = folder / "caf\xe9.png";
  const std::string dash = folder / "-x.bmp";
  MakeFile(newline, kJan5, "n");
  MakeFile(latin1, LocalSeconds(2024, 1, 6, 0, 0, 0), "l");
  MakeFile(dash, LocalSeconds(2024, 1, 7, 0, 0, 0), "d");
  testing::WriteFile(folder / "list", latin1 + "\n\n");

  const CommandResult fromStdin =
      RunRename({"--null", "--files-from", "-"}, newline + std::string(1, '\0'));
  const CommandResult fromFile = RunRename({"--files-from", folder / "list", "--", dash});

  EXPECT_EQ(fromStdin.Status, 0) << fromStdin.Err;
  EXPECT_EQ(fromStdin.Out,
            newline + " -> " + folder / "20240105090307.jpg\n1 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(fromFile.Status, 0) << fromFile.Err;
  // The FILE arguments come first, then the lists.
  EXPECT_EQ(fromFile.Out, dash + " -> " + folder / "20240107000000.bmp\n" + latin1 + " -> " +
                              folder / "20240106000000.png\n2 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(ReadFile(folder / "20240106000000.png"), "l");
}

// Under a locale whose code page has lead bytes, UTF-8 names still split at every slash and dot:
// the bytes of 旅 (E6 97 85) would take the slash after them as a second byte, those of 真 the
// dot. A name in the locale's own code page (旅 in GBK, C2 C3) splits as before.
TEST_F(VelmoraRenameFiles, Utf8NamesUnderADoubleByteLocaleStayInTheirFolders) {
  if (!testing::CLibraryHasLocale("zh_CN.GBK")) {
    GTEST_SKIP() << "the C library has no locale zh_CN.GBK (locale-gen)";
  }
  const std::string utf8Folder = folder / "\xE6\x97\x85";
  const std::string gbkFolder = folder / "\xC2\xC3";
  std::filesystem::create_directory(utf8Folder);
  std::filesystem::create_directory(gbkFolder);
  const std::string inUtf8Folder = utf8Folder + "/a.jpg";
  const std::string utf8Name = folder / "\xE7\x9C\x9F.jpg";
  const std::string inGbkFolder = gbkFolder + "/b.jpg";
  MakeFile(inUtf8Folder, kJan5, "a");
  MakeFile(utf8Name, LocalSeconds(2024, 1, 6, 0, 0, 0), "t");
  MakeFile(inGbkFolder, LocalSeconds(2024, 1, 7, 0, 0, 0), "b");

  const CommandResult result = testing::RunProgram(
      VELMORA_RENAME, {inUtf8Folder, utf8Name, inGbkFolder}, {}, {"LC_ALL=zh_CN.GBK"});

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, inUtf8Folder + " -> " + utf8Folder + "/20240105090307.jpg\n" + utf8Name +
                            " -> " + folder / "20240106000000.jpg\n" + inGbkFolder + " -> " +
                            gbkFolder + "/20240107000000.jpg\n" +
                            "3 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(ReadFile(utf8Folder + "/20240105090307.jpg"), "a");
  EXPECT_EQ(ReadFile(folder / "20240106000000.jpg"), "t");
  EXPECT_EQ(ReadFile(gbkFolder + "/20240107000000.jpg"), "b");
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"20240106000000.jpg", "\xC2\xC3", "\xE6\x97\x85"}));
}

// A command that waited on TZ's file for ever fails here instead of holding up the test run.
void EndIfStillRunningAfterAMinute() {
  ::alarm(60);
}

// TZ may name a folder, a device, a FIFO or a file too large for a zone: the C library takes each
// as UTC, and so does the command, for a date given to --at and for the stamps of a rename.
TEST_F(VelmoraRenameFiles, ATimeZoneThatNamesNoZoneFileIsUtc) {
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The library waits at a FIFO until it has read a zone file's header (44 bytes): the test
  // writes it more than that, none of it a zone file's, and keeps its end open.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string large = folder / "large";
  testing::WriteFile(large, std::string(std::size_t{2} << 20, 'x'));
  const std::string photo = folder / "a.jpg";
  constexpr std::int64_t kJan5Utc = 1'704'445'387;  // 2024-01-05 09:03:07 UTC

  const auto run = [&](const std::string& tz, std::vector<std::string> args) {
    if (tz == fifo) {
      const std::string text(64, 'x');
      EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    return testing::RunProgram(VELMORA_RENAME, std::move(args), {}, {"TZ=" + tz},
                               EndIfStillRunningAfterAMinute);
  };
  const auto renameRun = [&](const std::string& tz) {
    MakeFile(photo, kJan5Utc, "a");
    const CommandResult result = run(tz, {"--no-journal", photo});
    std::remove((folder / "20240105090307.jpg").c_str());
    std::remove(photo.c_str());
    return result;
  };
  const CommandResult utcAt = run("UTC", {"--at", "2024-01-05 09:03:07"});
  const CommandResult utcRename = renameRun("UTC");
  ASSERT_EQ(utcAt.Status, 0);
  ASSERT_EQ(utcAt.Out, "20240105090307\n");
  ASSERT_EQ(utcRename.Status, 0);
  ASSERT_EQ(utcRename.Out, photo + " -> " + folder / "20240105090307.jpg\n" +
                               "1 renamed, 0 kept, 0 passed over\n");

  for (const std::string& tz :
       {std::string("America"), std::string("posix"), std::string("Europe/"),
        std::string("/proc/self/mem"), std::string("/dev/zero"), folder.Path(), fifo, large}) {
    const CommandResult at = run(tz, {"--at", "2024-01-05 09:03:07"});
    EXPECT_EQ(at.Status, utcAt.Status) << tz;
    EXPECT_EQ(at.Out, utcAt.Out) << tz;
    EXPECT_EQ(at.Err, utcAt.Err) << tz;
    const CommandResult renamed = renameRun(tz);
    EXPECT_EQ(renamed.Status, utcRename.Status) << tz;
    EXPECT_EQ(renamed.Out, utcRename.Out) << tz;
    EXPECT_EQ(renamed.Err, utcRename.Err) << tz;
  }
  ::close(writer);
}

// The folder that StandardInputFromFolder puts on standard input; set before the child starts.
std::string& StandardInputFolder() {
  static std::string folder;
  return folder;
}

void StandardInputFromFolder() {
  const int folder = ::open(StandardInputFolder().c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0 || ::dup2(folder, STDIN_FILENO) < 0) {
    ::_exit(127);
  }
}

// A list that never ends and holds no newline.
void StandardInputFromZeros() {
  const int zeros = ::open("/dev/zero", O_RDONLY);
  if (zeros < 0 || ::dup2(zeros, STDIN_FILENO) < 0) {
    ::_exit(127);
  }
}

TEST_F(VelmoraRenameFiles, AListThatCannotBeReadIsAUsageErrorAndNothingIsRenamed) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0), "b");
  std::filesystem::create_directory(folder / "lists");
  testing::WriteFile(folder / "good", folder / "b.jpg\n");
  // The longest path there can be, a short one, then one a byte longer.
  const std::string longest(4095, 'x');
  testing::WriteFile(folder / "lists/long", longest + "\nb.jpg\n" + longest + "y\n");
  StandardInputFolder() = folder / "lists";
  struct ListCase {
    std::string List;  // the value of the second --files-from
    void (*StandardInput)();
    std::string Problem;
  };
  const std::string tooLong = " is longer than a path can be (at most 4095 bytes)";
  const ListCase cases[] = {
      // A folder opens without complaint; its first read fails.
      {folder / "lists", nullptr,
       "cannot read the list '" + folder / "lists" + "': Is a directory"},
      // So does this file: no process has its first page mapped.
      {"/proc/self/mem", nullptr, "cannot read the list '/proc/self/mem': Input/output error"},
      {folder / "gone", nullptr,
       "cannot read the list '" + folder / "gone" + "': No such file or directory"},
      {"-", StandardInputFromFolder, "cannot read the list from standard input: Is a directory"},
      {folder / "lists/long", nullptr,
       "line 3 of the list '" + folder / "lists/long" + "'" + tooLong},
      // Read no further than the first path's end, which never comes.
      {"/dev/zero", nullptr, "line 1 of the list '/dev/zero'" + tooLong},
      {"-", StandardInputFromZeros, "line 1 of the list from standard input" + tooLong},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.Problem);
    const CommandResult result = testing::RunProgram(
        VELMORA_RENAME, {"--files-from", folder / "good", "--files-from", c.List, folder / "a.jpg"},
        {}, {}, c.StandardInput);

    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "velmora-rename: " + c.Problem +
                              "\nTry 'velmora-rename --help' for more information.\n");
    EXPECT_EQ(NamesIn(folder.Path()),
              (std::vector<std::string>{"a.jpg", "b.jpg", "good", "lists"}));
  }
}

TEST(VelmoraRenameStop, AStampThatNoDateHoldsEndsTheBatchNamingTheFileAndTheStamp) {
  if (!testing::IsTmpfs("/dev/shm")) {
    GTEST_SKIP() << "no tmpfs at /dev/shm to hold stamps past the year 9999";
  }
  // far.txt has a stamp in the year 10000 (UTC), 01:00 on New Year's Day in Berlin.
  struct StopCase {
    const char* Name;
    std::vector<std::string> Options;
    std::vector<std::string> Files;
    bool OnAccessOnly;  // else the last write (and the last access) is far
    std::vector<std::pair<std::string, std::string>> Renamed;
    std::string Count;
    std::string Stamp;    // which stamp, and its fields
    std::string Outcome;  // what became of the files before it
    std::vector<std::string> NamesAfter;
  };
  const StopCase cases[] = {
      {"a run",
       {},
       {"a.jpg", "far.txt", "b.jpg"},
       false,
       {{"a.jpg", "20240105090307.jpg"}},
       "1 renamed, 0 kept, 0 passed over\n",
       "its last-write stamp, 10000-01-01 01:00:00",
       "the files before it keep their new names",
       {"20240105090307.jpg", "b.jpg", "far.txt"}},
      {"a dry run",
       {"--dry-run"},
       {"a.jpg", "far.txt", "b.jpg"},
       false,
       {{"a.jpg", "20240105090307.jpg"}},
       "1 to rename, 0 kept, 0 passed over (dry run)\n",
       "its last-write stamp, 10000-01-01 01:00:00",
       "nothing was renamed (dry run)",
       {"a.jpg", "b.jpg", "far.txt"}},
      {"a run stopped before any rename",
       {},
       {"far.txt", "a.jpg"},
       false,
       {},
       "0 renamed, 0 kept, 0 passed over\n",
       "its last-write stamp, 10000-01-01 01:00:00",
       "nothing was renamed",
       {"a.jpg", "b.jpg", "far.txt"}},
      {"the last access, which no option chooses",
       {"--on-collision", "suffix"},
       {"a.jpg", "far.txt"},
       true,
       {{"a.jpg", "20240105090307.jpg"}},
       "1 renamed, 0 kept, 0 passed over\n",
       "its last-access stamp, 10000-01-01 01:00:00",
       "the files before it keep their new names",
       {"20240105090307.jpg", "b.jpg", "far.txt"}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder shm{"/dev/shm"};
    MakeFile(shm / "a.jpg", kJan5, "a");
    MakeFile(shm / "far.txt", kJan5);
    const std::int64_t far = 253402300800;  // 10000-01-01 00:00:00 UTC
    ASSERT_TRUE(c.OnAccessOnly ? testing::SetStamps(shm / "far.txt", far, kJan5)
                               : testing::SetWriteStamp(shm / "far.txt", far));
    MakeFile(shm / "b.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0), "b");
    std::vector<std::string> args = c.Options;
    for (const std::string& file : c.Files) {
      args.push_back(shm / file);
    }
    std::string out;
    for (const auto& [from, to] : c.Renamed) {
      out += shm / from + " -> " + shm / to + "\n";
    }
    out += c.Count;

    const CommandResult result = RunRename(args);

    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, out);
    EXPECT_EQ(result.Err, "velmora-rename: " + shm / "far.txt: " + c.Stamp +
                              ", is no valid date and time: " + kDateError + "\n" +
                              "velmora-rename: the batch stopped at " + shm / "far.txt; " +
                              c.Outcome + "\n");
    EXPECT_EQ(NamesIn(shm.Path()), c.NamesAfter);
  }
}

TEST_F(VelmoraRenameFiles, AFileArgumentThatNamesNothingStopsTheRunBeforeAnythingIsRenamed) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  std::filesystem::create_directory(folder / "lib");
  const std::string pattern = "yyyy\"/\"mm\"/\"yyyymmdd_hhnnss";
  struct MissingCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Missing;
    const char* Reason;
  };
  const MissingCase cases[] = {
      // -p is --pair, which takes no value: the pattern meant for --pattern is taken for a file.
      {"an option's value",
       {"--into", folder / "lib", "--mkdir", "-p", pattern, folder / "a.jpg"},
       pattern,
       "No such file or directory"},
      {"a file gone, in a dry run",
       {"--dry-run", folder / "a.jpg", folder / "gone.jpg"},
       folder / "gone.jpg",
       "No such file or directory"},
      {"a file below a file", {folder / "a.jpg/b.jpg"}, folder / "a.jpg/b.jpg", "Not a directory"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CommandResult result = RunRename(c.Args);

    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "velmora-rename: cannot find the file '" + c.Missing + "': " + c.Reason +
                              "\nTry 'velmora-rename --help' for more information.\n");
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "lib"}));
  }

  // A list made earlier may name a file gone since: it is kept with its reason, as before.
  testing::WriteFile(folder / "lib/list", folder / "gone.jpg\n");
  const CommandResult listed = RunRename({"--files-from", folder / "lib/list", folder / "a.jpg"});
  EXPECT_EQ(listed.Status, 0);
  EXPECT_EQ(listed.Err, "velmora-rename: kept " + folder / "gone.jpg: No such file or directory\n");
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"20240105090307.jpg", "lib"}));
}

TEST(VelmoraRenameStop, AStampOfAnotherFileOfAPairNamesThatFile) {
  if (!testing::IsTmpfs("/dev/shm")) {
    GTEST_SKIP() << "no tmpfs at /dev/shm to hold stamps past the year 9999";
  }
  TempFolder shm{"/dev/shm"};
  MakeFile(shm / "far.jpg", kJan5, "jpeg");
  MakeFile(shm / "far.NEF", kJan5, "raw");
  ASSERT_TRUE(testing::SetWriteStamp(shm / "far.NEF", 253402300800));  // 10000-01-01 UTC

  const CommandResult result = RunRename({"--pair", "--extensions", "jpg,NEF", shm / "far.jpg"});

  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "velmora-rename: " + shm / "far.NEF" +
                            ": its last-write stamp, 10000-01-01 01:00:00, is no valid date and "
                            "time: " +
                            kDateError + "\nvelmora-rename: the batch stopped at " +
                            shm / "far.jpg; nothing was renamed\n");
  EXPECT_EQ(NamesIn(shm.Path()), (std::vector<std::string>{"far.NEF", "far.jpg"}));
}

// The program's own texts come out in the character set of the locale it runs under; the C and
// POSIX locales, which name ASCII, keep them in UTF-8. Paths and names stay the bytes they are.
struct OwnTextCase {
  const char* Locale;
  const char* Codeset;  // the set the texts come out in; null for UTF-8 as it is
};

const OwnTextCase kOwnTextCases[] = {
    {"zh_CN.GBK", "GBK"},
    // Big5 has the kanji but not the kana: these become "?".
    {"zh_TW.BIG5", "BIG5"},
    {"ja_JP.UTF-8", nullptr},
    {"C", nullptr},
    {"POSIX", nullptr},
};

void PrintTo(const OwnTextCase& c, std::ostream* out) {
  *out << c.Locale;
}

std::string OwnTextIn(const OwnTextCase& c, const std::string& text) {
  return c.Codeset == nullptr ? text : testing::BytesIn(c.Codeset, text);
}

class VelmoraRenameOwnTexts : public ::testing::TestWithParam<OwnTextCase> {};

TEST_P(VelmoraRenameOwnTexts, TheErrorOfAtIsWrittenInTheLocalesCharacterSet) {
  const OwnTextCase& c = GetParam();
  if (!testing::CLibraryHasLocale(c.Locale)) {
    GTEST_SKIP() << "the C library has no locale " << c.Locale << " (locale-gen)";
  }
  const std::string locale = std::string("LC_ALL=") + c.Locale;
  const CommandResult date =
      testing::RunProgram(VELMORA_RENAME, {"--at", "2024-02-30 10:00:00"}, {}, {locale});
  const CommandResult time =
      testing::RunProgram(VELMORA_RENAME, {"--at", "2024-01-05 24:00:00"}, {}, {locale});

  EXPECT_EQ(date.Status, 1);
  EXPECT_EQ(date.Err,
            "velmora-rename: --at '2024-02-30 10:00:00': " + OwnTextIn(c, kDateError) + "\n");
  EXPECT_EQ(time.Status, 1);
  EXPECT_EQ(time.Err,
            "velmora-rename: --at '2024-01-05 24:00:00': " + OwnTextIn(c, kTimeError) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, VelmoraRenameOwnTexts, ::testing::ValuesIn(kOwnTextCases),
                         [](const ::testing::TestParamInfo<OwnTextCase>& param) {
                           std::string name = param.param.Locale;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(VelmoraRenameOwnTextsGbk, AStampErrorKeepsThePathsBytes) {
  if (!testing::IsTmpfs("/dev/shm")) {
    GTEST_SKIP() << "no tmpfs at /dev/shm to hold stamps past the year 9999";
  }
  if (!testing::CLibraryHasLocale("zh_CN.GBK")) {
    GTEST_SKIP() << "the C library has no locale zh_CN.GBK (locale-gen)";
  }
  TempFolder shm{"/dev/shm"};
  // C4 A3 is GBK's 模, and in UTF-8 a "g" with a cedilla, which GBK would transliterate: a path
  // converted as if it were the program's text would come out changed.
  const std::string far = shm / "\xC4\xA3.txt";
  MakeFile(far, kJan5);
  ASSERT_TRUE(testing::SetWriteStamp(far, 253402300800));  // 10000-01-01 UTC

  // GBK holds every character of the text, so it comes out whole, in GBK's own bytes.
  const std::string gbk = testing::BytesIn("GBK", kDateError);
  ASSERT_EQ(gbk.find('?'), std::string::npos);

  const CommandResult result =
      testing::RunProgram(VELMORA_RENAME, {"--dry-run", far}, {}, {"LC_ALL=zh_CN.GBK"});

  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "velmora-rename: " + far +
                            ": its last-write stamp, 10000-01-01 01:00:00, is no valid date and "
                            "time: " +
                            gbk + "\nvelmora-rename: the batch stopped at " + far +
                            "; nothing was renamed (dry run)\n");
}

TEST_F(VelmoraRenameFiles, ProgressOnATerminalForTensOfThousandsOfFiles) {
  TempFolder shm{testing::IsTmpfs("/dev/shm") ? "/dev/shm" : TempFolder::DefaultBase()};
  constexpr int kFiles = 10'000;
  std::string list;
  for (int i = 0; i < kFiles; ++i) {
    // Appended, not "f" + ...: GCC 12 at -O3 takes the insert at the front of a temporary for
    // an overlapping copy and warns -Wrestrict (GCC bug 105329).
    std::string name(1, 'f');
    name += std::to_string(i);
    name += ".jpg";
    const std::string path = shm / name;
    MakeFile(path, kJan5 + i, "");
    list += path + "\n";
  }
  testing::WriteFile(shm / "list", list);

  // The run is made to last past the second after which its progress shows: the terminal's
  // output is held (Ctrl-S) from the start, so that the command waits on its first line.
  testing::TerminalProgram run(VELMORA_RENAME, {"--files-from", shm / "list"}, true);
  ASSERT_TRUE(testing::WaitUntil([&] { return testing::Exists(shm / "20240105090307.jpg"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  run.Resume();
  const CommandResult result = run.Finish();

  EXPECT_EQ(result.Status, 0);
  EXPECT_TRUE(std::regex_search(result.Out, std::regex("\rvelmora-rename: [0-9]+ of 10000 files")))
      << result.Out.substr(0, 4096);
  EXPECT_NE(result.Out.find("10000 renamed, 0 kept, 0 passed over"), std::string::npos);
  EXPECT_EQ(NamesIn(shm.Path()).size(), static_cast<std::size_t>(kFiles) + 1);
  // Redrawn among ten thousand lines, the progress line never stands among them, and is gone at
  // the end, where the run's time is told.
  const std::vector<std::string> rows = testing::ScreenRows(result.Out);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFiles) + 2);
  for (std::size_t row = 0; row < static_cast<std::size_t>(kFiles); ++row) {
    ASSERT_NE(rows[row].find(".jpg -> "), std::string::npos) << "row " << row << ": " << rows[row];
  }
  EXPECT_EQ(rows[kFiles], "10000 renamed, 0 kept, 0 passed over");
  EXPECT_EQ(rows[kFiles + 1].rfind("velmora-rename: the run took ", 0), 0u) << rows[kFiles + 1];

  // Not on a terminal: no progress line.
  const CommandResult piped = RunRename({"--dry-run", "--files-from", shm / "list"});
  EXPECT_EQ(piped.Err.find("of 10000 files"), std::string::npos);
}

}  // namespace
}  // namespace velmora
