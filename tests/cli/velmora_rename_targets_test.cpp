/*
 * Runs the velmora-rename program as a child process and checks what it leaves on disk, in its
 * output, in its exit status and after one or more --undo runs that read a journal kept in a
 * separate temporary folder. The Targets fixture works within one temporary folder. AcrossDisks
 * moves files between the two file systems its base class provides as Memory() and Disk(). Helpers
 * list trees and last output lines, fork a run and SIGKILL it after a chosen delay, and mount a
 * small tmpfs in a private mount namespace so that a target fills up. Most tests chain runs: an
 * optional earlier run gives the journal a second entry, then the run under test, then undos until
 * status 1 says nothing is left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command_runner.h"
#include "platform/posix/test_files.h"
#include "platform/posix/two_file_systems.h"

// Sorting into dated folders, into a library and across file systems through the real
// velmora-rename: folders made as needed, copies that are durable before their sources go,
// duplicates, a full disk, a run killed at several points, and --undo of all of it.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::ContentOf;
using testing::Exists;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

// The date every test file gets, shifted by whole seconds where needed. The expected names read it
// as 09:03:07 on 5 January 2024 local time, so kJan5 + 1 becomes 090308 and kJan5 - 3600 becomes
// 080307.
const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);
// A --pattern value that the tests expect to turn kJan5 into 2024/01/20240105_090307, so the
// quoted slashes make year and month folders. Runs without this pattern are expected to give flat
// names such as 20240105090307.
constexpr char kDated[] = "yyyy\"/\"mm\"/\"yyyymmdd_hhnnss";

// Runs the built binary, whose path the build passes in as VELMORA_RENAME, and returns its status,
// its captured streams and the bytes it wrote.
CommandResult RunRename(std::vector<std::string> args) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args));
}

// The names of every file below folder, relative to it, sorted; folders end in a slash.
std::vector<std::string> TreeOf(const std::string& folder) {
  std::vector<std::string> names;
  // The walk descends into every subfolder. Folders get a trailing slash so that an empty folder a
  // run made shows up apart from files, and an empty result means nothing is left at any depth.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(entry.path(), folder).string() +
                    (entry.is_directory() ? "/" : ""));
  }
  // Sorting makes comparisons independent of the order the directory iterator happens to yield.
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the last line of text without its newline. Tracing "a\nb\n": end is 3, the search from 2
// finds the newline at 1, and the result is the one character from 2, "b". Text without a newline
// comes back whole, and empty text gives "".
std::string LastLine(const std::string& text) {
  const std::size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
  // The search starts at end - 1 to skip the trailing newline already dropped. The end == 0 guard
  // avoids the wrap-around that end - 1 would give.
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

// Keeps the walked folder apart from the state folder, so the journal is never among the files a
// run sorts or lists.
class Targets : public ::testing::Test {
 protected:
  // Puts the journal and the dated pattern first, which keeps the caller's file arguments at the
  // end of the command line.
  std::vector<std::string> WithJournal(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--journal", journal, "--pattern", kDated});
    return args;
  }
  // Each call undoes the latest run still in the journal, so repeated calls step further back.
  CommandResult Undo() const { return RunRename({"--journal", journal, "--undo"}); }

  TempFolder folder;
  TempFolder state;
  // Declared after state, so state is already built when this path is taken from it.
  const std::string journal = state / "journal";
};

TEST_F(Targets, AMissingFolderIsNamedAndMkdirMakesItAndUndoTakesItAway) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "a.xmp", kJan5, "edits");

  // Without --mkdir the run still exits 0. The photo is kept because its year folder is missing,
  // and its sidecar is kept with it because the group cannot take its new names.
  const CommandResult without = RunRename(WithJournal({folder / "a.jpg"}));
  EXPECT_EQ(without.Status, 0);
  const std::string missing =
      "the folder " + folder / "2024" + " does not exist (--mkdir makes it)";
  EXPECT_EQ(without.Err, "velmora-rename: kept " + folder / "a.jpg" + ": " + missing + "\n" +
                             "velmora-rename: kept " + folder / "a.xmp" +
                             ": kept with its group, as " + folder / "a.jpg" +
                             " cannot take the name " + folder / "2024/01/20240105_090307.jpg" +
                             " (" + missing + ")\n");

  // With the same journal, this run makes both folder levels and moves the pair. The undo below
  // moves the files back and also removes the folders the run made.
  const CommandResult made = RunRename(WithJournal({"--mkdir", folder / "a.jpg"}));
  EXPECT_EQ(made.Status, 0) << made.Err;
  EXPECT_EQ(TreeOf(folder.Path()),
            (std::vector<std::string>{"2024/", "2024/01/", "2024/01/20240105_090307.jpg",
                                      "2024/01/20240105_090307.xmp"}));

  const CommandResult undo = Undo();
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(TreeOf(folder.Path()), (std::vector<std::string>{"a.jpg", "a.xmp"}));
}

TEST_F(Targets, IntoALibraryInsideTheWalkedFolderTakesEachFileOnce) {
  // A card with a raw, its JPEG and its edits, and the library below it already holding a shot.
  std::filesystem::create_directories(folder / "DCIM/lib/2023/12");
  // The library must exist before the run because --into refuses a missing folder; its 2023/12
  // folder already exists, so only 2024/01 is made.
  MakeFile(folder / "DCIM/DSC_1.JPG", kJan5, "jpeg");
  MakeFile(folder / "DCIM/DSC_1.NEF", kJan5, "raw");
  MakeFile(folder / "DCIM/DSC_1.NEF.xmp", kJan5, "edits");
  MakeFile(folder / "DCIM/lib/old.JPG", LocalSeconds(2023, 12, 24, 18, 0, 0), "old");

  // -r walks all of DCIM, library included. The count of 4 covers the JPEG, the raw, the sidecar
  // and old.JPG, which is itself sorted into lib/2023/12; a file moved into the library is not
  // counted a second time.
  const CommandResult result =
      RunRename(WithJournal({"-r", "--pair", "--mkdir", "--extensions", "JPG,NEF", "--into",
                             folder / "DCIM/lib", folder / "DCIM"}));

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(TreeOf(folder / "DCIM"),
            (std::vector<std::string>{
                "lib/", "lib/2023/", "lib/2023/12/", "lib/2023/12/20231224_180000.JPG", "lib/2024/",
                "lib/2024/01/", "lib/2024/01/20240105_090307.JPG",
                "lib/2024/01/20240105_090307.NEF", "lib/2024/01/20240105_090307.NEF.xmp"}));
  EXPECT_EQ(LastLine(result.Out), "4 renamed, 0 kept, 0 passed over");
  // The sidecar follows the raw it belongs to, so DSC_1.NEF.xmp becomes the raw's new name plus
  // .xmp, and it keeps its content.
  EXPECT_EQ(ReadFile(folder / "DCIM/lib/2024/01/20240105_090307.NEF.xmp"), "edits");
}

TEST_F(Targets, IntoWantsAnExistingFolder) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  // Both a missing path and a path that is a file are refused with usage status 2.
  for (const std::string& into : {folder / "missing", folder / "a.jpg"}) {
    const CommandResult result = RunRename({"--into", into, folder / "a.jpg"});
    EXPECT_EQ(result.Status, 2) << into;
    EXPECT_NE(result.Err.find("--into wants an existing folder, not '" + into + "'"),
              std::string::npos)
        << result.Err;
  }
  // The refusal comes before any file is touched.
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"a.jpg"});
}

TEST_F(Targets, ADryRunShowsTheFoldersItWouldFillAndMakesNone) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", kJan5 + 1, "b");

  // --mkdir is given, yet the dry run only prints the targets in the folders it would make. b.jpg
  // is one second later than a.jpg, so it gets 090308.
  const CommandResult result =
      RunRename(WithJournal({"--dry-run", "--mkdir", folder / "a.jpg", folder / "b.jpg"}));

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, folder / "a.jpg -> " + folder / "2024/01/20240105_090307.jpg\n" +
                            folder / "b.jpg -> " + folder / "2024/01/20240105_090308.jpg\n" +
                            "2 to rename, 0 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(Targets, AnImportAgainAfterItsSidecarWasEditedKeepsThePhotoAsADuplicateAndNamesTheSidecar) {
  // Both collision policies must give the same result: the identical photo is kept as a duplicate,
  // and the changed sidecar is kept and named in a message rather than copied under a new name.
  for (const char* collision : {"keep", "suffix"}) {
    SCOPED_TRACE(collision);
    TempFolder card;
    TempFolder library;
    MakeFile(card / "A.jpg", kJan5, "photo");
    MakeFile(card / "A.xmp", kJan5, "edits");
    // No --pattern is given, so the names are flat date digits directly in the library.
    const std::vector<std::string> args = {"--journal", journal,  "--copy",       "--on-collision",
                                           collision,   "--into", library.Path(), card / "A.jpg"};
    ASSERT_EQ(RunRename(args).Status, 0);
    // Only the sidecar changes between the two imports; the photo stays byte for byte the same.
    testing::WriteFile(card / "A.xmp", "edits made on the card since");

    const CommandResult again = RunRename(args);

    EXPECT_EQ(again.Status, 0) << again.Err;
    const std::string copied = library / "20240105090307";
    EXPECT_EQ(again.Err, "velmora-rename: kept " + card / "A.jpg" + ": a duplicate of " + copied +
                             ".jpg\nvelmora-rename: kept " + card / "A.xmp" +
                             ": its file is a duplicate of " + copied +
                             ".jpg, but it differs from " + copied + ".xmp\n");
    EXPECT_EQ(LastLine(again.Out), "0 copied, 2 kept, 0 passed over");
    EXPECT_EQ(NamesIn(library.Path()),
              (std::vector<std::string>{"20240105090307.jpg", "20240105090307.xmp"}));
    // The library keeps the first import's edits; the card's newer edits are not written over
    // them.
    EXPECT_EQ(ReadFile(copied + ".xmp"), "edits");
  }
}

// Moves go from one file system to another, so each one is a copy followed by removal of the
// source rather than a single rename.
class AcrossDisks : public testing::AcrossFileSystems {
 protected:
  // Every file goes to dated folders on Disk(), made as needed, with the same journal for later
  // undos.
  std::vector<std::string> Into(std::vector<std::string> args) const {
    args.insert(args.begin(),
                {"--journal", journal, "--pattern", kDated, "--mkdir", "--into", Disk().Path()});
    return args;
  }
  CommandResult Undo() const { return RunRename({"--journal", journal, "--undo"}); }

  TempFolder state;
  const std::string journal = state / "journal";
};

TEST_F(AcrossDisks, AMoveKeepsBytesStampsModeAndAttributesAndUndoBringsItBack) {
  const std::string photo = Memory() / "a.jpg";
  // Three MiB (3 << 20) of bytes generated from seed 7, compared whole after the move and after
  // the undo.
  const std::string content = testing::VariedBytes(3 << 20, 7);
  MakeFile(photo, kJan5, content);
  ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
  // Extended attributes are set and checked only when both file systems keep user attributes.
  const bool attributes =
      testing::KeepsUserAttributes(Memory().Path()) && testing::KeepsUserAttributes(Disk().Path());
  if (attributes) {
    ASSERT_EQ(::setxattr(photo.c_str(), "user.xdg.tags", "holiday", 7, 0), 0);
  }
  // The access stamp is set one minute after the modification stamp, and each stamp gets different
  // nanoseconds, so a copy that dropped nanoseconds or swapped the two stamps would fail the
  // checks below.
  ASSERT_TRUE(testing::SetStamps(photo, kJan5 + 60, kJan5, 123456789, 987654321));

  const CommandResult run = RunRename(Into({photo}));

  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string moved = Disk() / "2024/01/20240105_090307.jpg";
  EXPECT_FALSE(Exists(photo));
  // The stamps first: reading the copy would set its access stamp.
  const struct statx copy = testing::StatxOf(moved);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  EXPECT_EQ(copy.stx_mode & 07777U, 0640U);
  EXPECT_EQ(copy.stx_mtime.tv_sec, kJan5);
  EXPECT_EQ(copy.stx_mtime.tv_nsec, 987654321U);
  EXPECT_EQ(copy.stx_atime.tv_sec, kJan5 + 60);
  if (attributes) {
    EXPECT_EQ(testing::UserAttributes(moved).at("user.xdg.tags"), "holiday");
  }
  EXPECT_TRUE(ContentOf(moved) == content);

  const CommandResult undo = Undo();

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(testing::StatxOf(photo).stx_mtime.tv_nsec, 987654321U);
  EXPECT_EQ(testing::StatxOf(photo).stx_mode & 07777U, 0640U);
  EXPECT_TRUE(ContentOf(photo) == content);
  // An empty Disk() means the undo also removed the 2024 and 01 folders.
  EXPECT_TRUE(NamesIn(Disk().Path()).empty()) << "the folders the run made go with it";
}

// Starts the command and kills it after delay, counted from the moment the file first appears
// when first is given (so that a slow start on a loaded machine cannot carry every kill past the
// moves or before them); the test then looks at what it left.
void RunAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay,
                const std::string& first = {}) {
  // The strings are copied into a local vector that lives until this function returns, and the
  // char pointers for execv are built from it before the fork.
  std::vector<std::string> argv = args;
  std::vector<char*> pointers = testing::ArgvOf(VELMORA_RENAME, argv);
  const pid_t child = ::fork();
  if (child == 0) {
    // In the child, standard output and error go to /dev/null, so nothing the killed program
    // prints reaches the test's output.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The environment is set before execv; _exit(127) is reached only when execv fails.
    testing::SetChildEnvironment({});
    ::execv(VELMORA_RENAME, pointers.data());
    ::_exit(127);
  }
  int status = 0;
  if (!first.empty()) {
    // Until it appears, or the command ends without it.
    while (!Exists(first)) {
      // WNOHANG checks without blocking. A child that finished before the file appeared is reaped
      // here, and nothing is killed.
      if (::waitpid(child, &status, WNOHANG) == child) {
        return;
      }
      // Polls every 200 microseconds, so the delay counts from very close to the file's first
      // appearance.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // SIGKILL cannot be caught, so the program gets no chance to tidy up. The final waitpid reaps it
  // before the test looks at the files.
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
}

TEST_F(AcrossDisks, AKillAtAnyPointLeavesEveryFileWholeAndUndoBringsThemAllBack) {
  // 120 files of 256 KiB, each generated from its own seed, so a file in the wrong place or a
  // mixed-up file shows up as a content mismatch.
  constexpr std::size_t kFiles = 120;
  std::vector<std::string> contents;
  for (std::size_t file = 0; file < kFiles; ++file) {
    contents.push_back(testing::VariedBytes(256 << 10, static_cast<std::uint32_t>(file + 1)));
  }
  // Counts the rounds in which some files were still at their sources and others at their targets,
  // meaning the kill landed in the middle of the batch.
  int caughtHalfWay = 0;
  // One kill as the command starts, the others after its first copy is in place.
  struct Kill {
    int Milliseconds;
    bool AfterFirstCopy;
  };
  // Six rounds: one kill 2 ms after start, and five at growing delays after the first copy
  // appears.
  for (const Kill kill : {Kill{2, false}, Kill{0, true}, Kill{5, true}, Kill{20, true},
                          Kill{60, true}, Kill{150, true}}) {
    SCOPED_TRACE(std::to_string(kill.Milliseconds) + " ms" +
                 (kill.AfterFirstCopy ? " after the first copy" : ""));
    // The card is on /dev/shm while the targets are on Disk(), so every move crosses file systems.
    TempFolder card{"/dev/shm"};
    std::vector<std::string> sources;
    for (std::size_t file = 0; file < kFiles; ++file) {
      sources.push_back(card / ("IMG_" + std::to_string(1000 + file) + ".jpg"));
      MakeFile(sources.back(), kJan5 + static_cast<std::int64_t>(file), contents[file]);
    }
    // Without the earlier journal, each round's undo sees only the run it just killed.
    std::filesystem::remove(journal);

    // The file to wait for is file 0's target, the first name the batch gives.
    RunAndKill(Into({"-r", card.Path()}), std::chrono::milliseconds(kill.Milliseconds),
               kill.AfterFirstCopy ? Disk() / "2024/01/20240105_090307.jpg" : std::string());

    // Every file whole at its source, its target or both; nothing else under a final name.
    int atSource = 0;
    int atTarget = 0;
    for (std::size_t file = 0; file < kFiles; ++file) {
      // The files are a second apart from 09:03:07 on.
      const std::size_t second = 9 * 3600 + 3 * 60 + 7 + file;
      char name[64];
      std::snprintf(name, sizeof name, "2024/01/20240105_%02zu%02zu%02zu.jpg", second / 3600,
                    second / 60 % 60, second % 60);
      const std::string target = Disk() / name;
      const bool source = Exists(sources[file]);
      const bool copy = Exists(target);
      EXPECT_TRUE(source || copy) << sources[file];
      if (source) {
        ++atSource;
        EXPECT_TRUE(ContentOf(sources[file]) == contents[file]) << sources[file];
      }
      if (copy) {
        ++atTarget;
        EXPECT_TRUE(ContentOf(target) == contents[file]) << target;
      }
    }
    if (atSource > 0 && atTarget > 0) {
      ++caughtHalfWay;
    }
    // No name under Disk() may contain the partial marker, so a kill at any point must leave no
    // partial file visible.
    for (const std::string& name : TreeOf(Disk().Path())) {
      EXPECT_EQ(name.find("velmora-partial"), std::string::npos) << name;
    }

    const CommandResult undo = Undo();

    // When no file reached a target, the undo's status is not checked; only the state of the files
    // afterwards is.
    if (atTarget > 0) {
      EXPECT_EQ(undo.Status, 0) << undo.Err;
    }
    for (std::size_t file = 0; file < kFiles; ++file) {
      EXPECT_TRUE(ContentOf(sources[file]) == contents[file]) << sources[file];
    }
    EXPECT_TRUE(TreeOf(Disk().Path()).empty()) << ::testing::PrintToString(TreeOf(Disk().Path()));
    // Clears the month folders, so a round whose checks failed does not spoil the next one.
    std::filesystem::remove_all(Disk() / "2024");
  }
  // At least one of the six rounds must catch the batch midway, otherwise the checks above would
  // prove nothing about a kill during the moves.
  EXPECT_GT(caughtHalfWay, 0) << "no kill came while files were on their way";
}

TEST_F(AcrossDisks, AKilledRunIsUndoneAndTheNextUndoTakesTheRunBefore) {
  constexpr std::size_t kFiles = 120;
  std::vector<std::string> contents;
  for (std::size_t file = 0; file < kFiles; ++file) {
    contents.push_back(testing::VariedBytes(256 << 10, static_cast<std::uint32_t>(file + 1)));
  }
  int caughtInACopy = 0;
  // Three kill delays, each counted from the moment the first copy appears.
  for (const int milliseconds : {0, 3, 15}) {
    SCOPED_TRACE(std::to_string(milliseconds) + " ms after the first copy");
    // With the journal removed, each round holds exactly two runs: the earlier rename and the
    // killed import.
    std::filesystem::remove(journal);
    TempFolder card{"/dev/shm"};
    // A run before: a rename in place, on one file system.
    MakeFile(card / "earlier.jpg", kJan5 - 3600, "earlier");
    ASSERT_EQ(RunRename({"--journal", journal, card / "earlier.jpg"}).Status, 0);
    TempFolder import{"/dev/shm"};
    for (std::size_t file = 0; file < kFiles; ++file) {
      MakeFile(import / ("IMG_" + std::to_string(1000 + file) + ".jpg"),
               kJan5 + static_cast<std::int64_t>(file), contents[file]);
    }

    RunAndKill(Into({"-r", import.Path()}), std::chrono::milliseconds(milliseconds),
               Disk() / "2024/01/20240105_090307.jpg");
    // The kill may have come as a file was on its way: its move recorded, never made.
    const std::string text = ReadFile(journal);
    // Counts rounds whose journal holds a line beginning "A " after its first line, which this
    // test takes as a move recorded but cut short by the kill.
    caughtInACopy += text.find("\nA ") != std::string::npos ? 1 : 0;

    const CommandResult undo = Undo();
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(undo.Err, "");
    // Whatever point the kill came at, the first undo must take back the whole killed run with no
    // error output.
    EXPECT_TRUE(undo.Out.ends_with(" is undone\n")) << LastLine(undo.Out);
    for (std::size_t file = 0; file < kFiles; ++file) {
      const std::string source = import / ("IMG_" + std::to_string(1000 + file) + ".jpg");
      EXPECT_TRUE(ContentOf(source) == contents[file]) << source;
    }
    EXPECT_TRUE(TreeOf(Disk().Path()).empty()) << ::testing::PrintToString(TreeOf(Disk().Path()));

    // The second undo reaches the earlier run, which moved exactly one file.
    const CommandResult before = Undo();
    EXPECT_EQ(before.Status, 0) << before.Err;
    EXPECT_EQ(LastLine(before.Out).substr(0, 20), "1 moved back, 0 kept") << before.Out;
    EXPECT_EQ(ReadFile(card / "earlier.jpg"), "earlier");
    // A third undo finds nothing left and exits with status 1.
    EXPECT_EQ(Undo().Status, 1);
    std::filesystem::remove_all(Disk() / "2024");
  }
  // Informative only: where no kill came in a copy, the cases above still hold.
  std::cout << caughtInACopy << " of 3 kills came as a file was copied\n";
}

TEST_F(AcrossDisks, AGroupMovesToAnotherDiskAsOneAndIsCountedAsItEnds) {
  // From the disk, where a file can be made immutable, to tmpfs.
  struct Case {
    const char* Name;
    std::vector<std::string> Files;
    const char* Immutable;  // nullptr: none
    const char* Summary;
  };
  // Three cases: a whole group moves, a group with one file that cannot leave, and a single photo
  // that cannot leave.
  const Case cases[] = {
      {"a Live Photo",
       {"IMG_1.HEIC", "IMG_1.MOV", "IMG_1.AAE"},
       nullptr,
       "3 renamed, 0 kept, 0 passed over"},
      {"a Live Photo whose video cannot leave",
       {"IMG_1.HEIC", "IMG_1.MOV", "IMG_1.AAE"},
       "IMG_1.MOV",
       "0 renamed, 3 kept, 0 passed over"},
      {"a photo that cannot leave",
       {"IMG_1.HEIC"},
       "IMG_1.HEIC",
       "0 renamed, 1 kept, 0 passed over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The card is on Disk(), where a file can be made immutable, and the library is on /dev/shm.
    TempFolder card{Disk().Path()};
    TempFolder library{"/dev/shm"};
    for (const std::string& name : c.Files) {
      MakeFile(card / name, kJan5, name);
    }
    // Held in an optional, so an ImmutableFile is made only for cases that name a file.
    std::optional<testing::ImmutableFile> immutable;
    if (c.Immutable != nullptr) {
      immutable.emplace(card / c.Immutable);
      if (!immutable->Made()) {
        // GTEST_SKIP ends the whole test here, including any cases after this one.
        GTEST_SKIP() << "no file can be made immutable in " << card.Path();
      }
    }
    std::filesystem::remove(journal);

    // Only the HEIC is listed; --pair brings in the files that share its name, and the expected
    // counts show the AAE moving with its group as well.
    const CommandResult run = RunRename({"--journal", journal, "--pair", "--extensions", "HEIC,MOV",
                                         "--into", library.Path(), card / "IMG_1.HEIC"});

    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(LastLine(run.Out), c.Summary);
    if (c.Immutable == nullptr) {
      EXPECT_EQ(run.Err, "");
      EXPECT_TRUE(NamesIn(card.Path()).empty());
      EXPECT_EQ(NamesIn(library.Path()).size(), c.Files.size());
      continue;
    }
    // Told once, as kept: no line says renamed.
    EXPECT_EQ(run.Out.find(" -> "), std::string::npos) << run.Out;
    const std::string cannot = card / c.Immutable +
                               " cannot leave its old name (Operation not "
                               "permitted)";
    for (const std::string& name : c.Files) {
      // The file that cannot leave names its own copy as removed again. For IMG_1.MOV, substr from
      // the dot gives ".MOV", so the copy is library/20240105090307.MOV.
      const std::string reason =
          name == c.Immutable
              ? "it cannot leave its old name (Operation not permitted), so "
                "its copy " +
                    library / ("20240105090307" + name.substr(name.find('.'))) + " went again"
              : "kept with its group, as " + cannot;
      EXPECT_NE(run.Err.find("kept " + card / name + ": " + reason + "\n"), std::string::npos)
          << run.Err;
    }
    EXPECT_EQ(NamesIn(card.Path()).size(), c.Files.size());
    EXPECT_TRUE(NamesIn(library.Path()).empty());
    // The journal agrees: the group's moves are taken back, and nothing is left to undo.
    const CommandResult undo = Undo();
    // Status 1 with "nothing to undo" shows that the failed group left no move in the journal.
    EXPECT_EQ(undo.Status, 1);
    EXPECT_NE(undo.Err.find("nothing to undo"), std::string::npos) << undo.Err;
  }
}

TEST_F(AcrossDisks, ASymbolicLinkMovesAsALinkAndBack) {
  // Only the link is given to the run; the target keeps a name the run does not sort.
  const std::string target = Memory() / "photo.data";  // not listed: only the link is
  MakeFile(target, kJan5, "photo");
  const std::string link = Memory() / "l.jpg";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  const CommandResult run = RunRename(Into({link}));

  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::string moved = Disk() / "2024/01/20240105_090307.jpg";
  EXPECT_EQ(run.Out, link + " -> " + moved + "\n1 renamed, 0 kept, 0 passed over\n");
  EXPECT_TRUE(std::filesystem::is_symlink(moved));
  // The moved link keeps the same target text, so it still points at the file on Memory().
  EXPECT_EQ(std::filesystem::read_symlink(moved).string(), target);
  // symlink_status checks the link itself without following it, so the check holds even if the
  // target still exists.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  EXPECT_EQ(ReadFile(target), "photo");

  const CommandResult undo = Undo();

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(undo.Err, "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), target);
  EXPECT_TRUE(TreeOf(Disk().Path()).empty()) << ::testing::PrintToString(TreeOf(Disk().Path()));
}

// Mounts a tmpfs of size bytes on folder, in a mount namespace of this test's own (the programs
// it starts share it, and it goes with the process). False, with errno, where the process may not
// mount.
bool MountSmallFileSystem(const std::string& folder, std::size_t size) {
  // The tmpfs size option is in bytes; the tests pass 1 << 20, one MiB.
  const std::string options = "size=" + std::to_string(size);
  // unshare gives this process its own mount namespace, and marking / recursively private keeps
  // the new mount from reaching the host's mounts. The && chain stops at the first failure and
  // leaves that call's errno for the skip message.
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

TEST_F(AcrossDisks, AFullTargetStopsTheBatchAndLosesNothing) {
  TempFolder small;
  if (!MountSmallFileSystem(small.Path(), std::size_t{1} << 20)) {
    GTEST_SKIP() << "this process cannot mount a file system of its own: " << std::strerror(errno);
  }
  // A run before, which the second undo takes.
  MakeFile(Memory() / "earlier.jpg", kJan5 - 3600, "earlier");
  ASSERT_EQ(RunRename({"--journal", journal, Memory() / "earlier.jpg"}).Status, 0);
  std::vector<std::string> sources;
  for (std::uint32_t file = 0; file < 4; ++file) {
    sources.push_back(Memory() / ("IMG_" + std::to_string(file) + ".jpg"));
    // Four files of 400 KiB each. One MiB holds two of them (819200 bytes) but not a third.
    MakeFile(sources.back(), kJan5 + file, testing::VariedBytes(400 << 10, file + 1));
  }

  const CommandResult result = RunRename({"--journal", journal, "--into", small.Path(), sources[0],
                                          sources[1], sources[2], sources[3]});

  // Status 1: the batch stops at the failed copy instead of going on to the fourth file.
  EXPECT_EQ(result.Status, 1);
  EXPECT_NE(result.Err.find("No space left on device"), std::string::npos) << result.Err;
  // Two fit; the third's partial copy is gone, its source whole, the fourth untouched.
  EXPECT_EQ(NamesIn(small.Path()),
            (std::vector<std::string>{"20240105090307.jpg", "20240105090308.jpg"}));
  EXPECT_FALSE(Exists(sources[0]));
  EXPECT_FALSE(Exists(sources[1]));
  EXPECT_TRUE(ContentOf(sources[2]) == testing::VariedBytes(400 << 10, 3));
  EXPECT_TRUE(ContentOf(sources[3]) == testing::VariedBytes(400 << 10, 4));

  const CommandResult undo = Undo();
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  // The undo takes back only the two files that moved and reports the run as undone.
  EXPECT_EQ(LastLine(undo.Out).substr(0, 25), "2 moved back, 0 kept; the") << undo.Out;
  EXPECT_TRUE(undo.Out.ends_with(" is undone\n")) << undo.Out;
  for (std::uint32_t file = 0; file < 4; ++file) {
    EXPECT_TRUE(ContentOf(sources[file]) == testing::VariedBytes(400 << 10, file + 1));
  }
  const CommandResult before = Undo();
  EXPECT_EQ(before.Status, 0) << before.Err;
  EXPECT_EQ(ReadFile(Memory() / "earlier.jpg"), "earlier");
  // After the earlier run is undone, nothing is left and the status is 1.
  EXPECT_EQ(Undo().Status, 1);
  ::umount2(small.Path().c_str(), MNT_DETACH);
}

TEST_F(AcrossDisks, AGroupOnAFullDiskIsTakenBackAndItsUndoMovesNothingAway) {
  TempFolder small;
  if (!MountSmallFileSystem(small.Path(), std::size_t{1} << 20)) {
    GTEST_SKIP() << "this process cannot mount a file system of its own: " << std::strerror(errno);
  }
  MakeFile(Memory() / "earlier.jpg", kJan5 - 3600, "earlier");
  ASSERT_EQ(RunRename({"--journal", journal, Memory() / "earlier.jpg"}).Status, 0);
  // The photo fits, its edits do not: the photo's copy goes again, and both stay.
  MakeFile(Memory() / "a.jpg", kJan5, testing::VariedBytes(600 << 10, 1));
  MakeFile(Memory() / "a.xmp", kJan5, testing::VariedBytes(600 << 10, 2));

  const CommandResult run =
      RunRename({"--journal", journal, "--into", small.Path(), Memory() / "a.jpg"});

  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("cannot copy " + Memory() / "a.xmp" + " to " +
                         small / "20240105090307.xmp (No space left on device)"),
            std::string::npos)
      << run.Err;
  EXPECT_TRUE(NamesIn(small.Path()).empty());
  // 20240105080307.jpg is earlier.jpg, renamed in place by the run before, an hour before kJan5.
  EXPECT_EQ(NamesIn(Memory().Path()),
            (std::vector<std::string>{"20240105080307.jpg", "a.jpg", "a.xmp"}));

  // The group's moves are taken back in the journal: the undo takes the run before, and never
  // moves a file away from its old name again, onto the disk that is still full.
  const CommandResult undo = Undo();

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(undo.Err, "");
  // earlier.jpg is back, and the group is still at its old names.
  EXPECT_EQ(NamesIn(Memory().Path()), (std::vector<std::string>{"a.jpg", "a.xmp", "earlier.jpg"}));
  EXPECT_TRUE(ContentOf(Memory() / "a.xmp") == testing::VariedBytes(600 << 10, 2));
  EXPECT_TRUE(NamesIn(small.Path()).empty());
  const CommandResult nothing = Undo();
  EXPECT_EQ(nothing.Status, 1);
  // The failed group adds nothing to undo once the earlier run is taken back.
  EXPECT_NE(nothing.Err.find("nothing to undo"), std::string::npos) << nothing.Err;
  ::umount2(small.Path().c_str(), MNT_DETACH);
}

TEST_F(AcrossDisks, AnUndoOntoAFullDiskStopsWithItsMessageAndTriesAgainLater) {
  TempFolder small;
  if (!MountSmallFileSystem(small.Path(), std::size_t{1} << 20)) {
    GTEST_SKIP() << "this process cannot mount a file system of its own: " << std::strerror(errno);
  }
  // The sources live on the small tmpfs and are moved to Disk(); filling that tmpfs afterwards
  // makes the way back the move that has no room.
  const std::string first = small / "IMG_1.jpg";
  const std::string second = small / "IMG_2.jpg";
  MakeFile(first, kJan5, testing::VariedBytes(300 << 10, 1));
  MakeFile(second, kJan5 + 1, testing::VariedBytes(300 << 10, 2));
  ASSERT_EQ(RunRename({"--journal", journal, "--into", Disk().Path(), first, second}).Status, 0);
  // Fills the small file system, so no copy back can get its bytes written.
  ASSERT_TRUE(testing::FillFileSystem(small / "filler")) << std::strerror(errno);

  const CommandResult full = Undo();

  EXPECT_EQ(full.Status, 1);
  // The failure message names the second file's copy on Disk() and its old place on the full file
  // system.
  EXPECT_NE(full.Err.find("velmora-rename: cannot copy " + Disk() / "20240105090308.jpg" + " to " +
                          second + " (No space left on device)"),
            std::string::npos)
      << full.Err;
  // The failure must come as a message, not as a process ended by std::terminate.
  EXPECT_EQ(full.Err.find("terminate"), std::string::npos);
  EXPECT_TRUE(
      full.Out.ends_with("is not undone yet: 2 files to go back, which the next --undo "
                         "tries again\n"))
      << full.Out;
  // Both files stay on Disk(), and the run stays in the journal for the next --undo.
  EXPECT_EQ(NamesIn(Disk().Path()),
            (std::vector<std::string>{"20240105090307.jpg", "20240105090308.jpg"}));

  // Once the filler is removed there is room again, and the same undo completes.
  std::filesystem::remove(small / "filler");
  const CommandResult freed = Undo();

  EXPECT_EQ(freed.Status, 0) << freed.Err;
  EXPECT_TRUE(ContentOf(first) == testing::VariedBytes(300 << 10, 1));
  EXPECT_TRUE(ContentOf(second) == testing::VariedBytes(300 << 10, 2));
  EXPECT_TRUE(NamesIn(Disk().Path()).empty());
  ::umount2(small.Path().c_str(), MNT_DETACH);
}

// Counts the free blocks of the file system holding folder, or 0 if statvfs fails.
std::uint64_t FreeBlocksOf(const std::string& folder) {
  struct statvfs info {};
  return ::statvfs(folder.c_str(), &info) == 0 ? info.f_bfree : 0;
}

TEST_F(AcrossDisks, ASecondImportIntoALibraryWithLessRoomThanAFileWritesNothing) {
  TempFolder small;
  if (!MountSmallFileSystem(small.Path(), std::size_t{1} << 20)) {
    GTEST_SKIP() << "this process cannot mount a file system of its own: " << std::strerror(errno);
  }
  // 300 KiB each: three take 921600 of the 1048576 bytes, leaving less than one file's room.
  constexpr std::size_t kSize = 300 << 10;  // three fill the library but for less than one
  struct ImportCase {
    const char* Name;
    std::int64_t Apart;  // seconds between the shots
    std::vector<std::string> Again;
    std::vector<std::string> Names;
    std::string Count;
  };
  // What the program writes before it looks at a file (a sanitizer's runtime writes some).
  const std::uint64_t fixedWrites = RunRename({"--version"}).BytesWritten;
  const std::string name = "20240105090307";
  const ImportCase cases[] = {
      {"copies, each its own name",
       1,
       {"--copy"},
       {name + ".jpg", "20240105090308.jpg", "20240105090309.jpg"},
       "0 copied, 3 kept, 0 passed over"},
      {"copies of a burst, numbered",
       0,
       {"--copy", "--on-collision", "suffix"},
       {name + "-1.jpg", name + "-2.jpg", name + ".jpg"},
       "0 copied, 3 kept, 0 passed over"},
      {"moves of a burst, numbered",
       0,
       {"--on-collision", "suffix"},
       {name + "-1.jpg", name + "-2.jpg", name + ".jpg"},
       "0 renamed, 3 kept, 0 passed over"},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder card{"/dev/shm"};
    std::vector<std::string> sources;
    for (std::uint32_t file = 0; file < 3; ++file) {
      sources.push_back(card / ("IMG_" + std::to_string(file) + ".jpg"));
      MakeFile(sources.back(), kJan5 + c.Apart * file, testing::VariedBytes(kSize, file + 1));
    }
    // The first import copies the three files into the library, numbering same-second names.
    std::vector<std::string> first = {"--journal", journal,  "--copy",    "--on-collision",
                                      "suffix",    "--into", small.Path()};
    first.insert(first.end(), sources.begin(), sources.end());
    ASSERT_EQ(RunRename(first).Status, 0);
    // The library now has less free room than one more file needs.
    ASSERT_LT(FreeBlocksOf(small.Path()) * 4096, kSize);
    std::vector<std::string> again = {"--journal", journal, "--into", small.Path()};
    again.insert(again.end(), c.Again.begin(), c.Again.end());
    again.insert(again.end(), sources.begin(), sources.end());
    const std::uint64_t freeBefore = FreeBlocksOf(small.Path());

    const CommandResult result = RunRename(again);

    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(LastLine(result.Out), c.Count);
    for (const std::string& source : sources) {
      EXPECT_NE(result.Err.find("kept " + source + ": a duplicate of " + small.Path() + "/"),
                std::string::npos)
          << result.Err;
      EXPECT_TRUE(Exists(source));
    }
    // An unchanged count of free blocks shows that no copy was even started.
    EXPECT_EQ(FreeBlocksOf(small.Path()), freeBefore);
    // kSize / 4 allows 76800 bytes above the baseline, far less than a single 300 KiB copy.
    EXPECT_LT(result.BytesWritten, fixedWrites + kSize / 4) << "the copies were written again";
    EXPECT_EQ(NamesIn(small.Path()), c.Names);
    // Empties the library between cases; the small mount stays until the end of the test.
    for (const std::string& file : NamesIn(small.Path())) {
      std::filesystem::remove(small / file);
    }
  }
  ::umount2(small.Path().c_str(), MNT_DETACH);
}

TEST_F(AcrossDisks, AnImportCopiedTwiceCopiesNothingTheSecondTimeAndUndoRemovesTheCopies) {
  MakeFile(Memory() / "a.jpg", kJan5, "first");
  // b.jpg shares a.jpg's second, so with suffix it becomes -1.jpg, and its sidecar follows as
  // -1.xmp.
  MakeFile(Memory() / "b.jpg", kJan5, "second, same second");
  MakeFile(Memory() / "b.xmp", kJan5, "edits");
  const std::vector<std::string> args =
      Into({"--copy", "--on-collision", "suffix", "-r", Memory().Path()});

  const CommandResult first = RunRename(args);
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(LastLine(first.Out), "3 copied, 0 kept, 0 passed over");
  const CommandResult second = RunRename(args);

  EXPECT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(LastLine(second.Out), "0 copied, 3 kept, 0 passed over");
  const std::string day = Disk() / "2024/01/20240105_090307";
  EXPECT_NE(second.Err.find("kept " + Memory() / "b.xmp" + ": a duplicate of " + day + "-1.xmp"),
            std::string::npos)
      << second.Err;
  EXPECT_EQ(TreeOf(Disk() / "2024/01"),
            (std::vector<std::string>{"20240105_090307-1.jpg", "20240105_090307-1.xmp",
                                      "20240105_090307.jpg"}));
  // Copying leaves every source in place.
  EXPECT_EQ(NamesIn(Memory().Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "b.xmp"}));

  // A copy changed since it was made stays, and is told of; the others go.
  testing::WriteFile(day + "-1.xmp", "edited in the library");
  const CommandResult undo = Undo();

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_NE(undo.Out.find("removed " + day + ".jpg, a copy of " + Memory() / "a.jpg"),
            std::string::npos)
      << undo.Out;
  EXPECT_NE(undo.Err.find("kept " + day + "-1.xmp: the copy changed since it was made"),
            std::string::npos)
      << undo.Err;
  // Only the changed copy and its folders remain; the undo removes the folders only where they end
  // up empty.
  EXPECT_EQ(TreeOf(Disk().Path()),
            (std::vector<std::string>{"2024/", "2024/01/", "2024/01/20240105_090307-1.xmp"}));
  EXPECT_EQ(NamesIn(Memory().Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "b.xmp"}));
}

}  // namespace
}  // namespace velmora
