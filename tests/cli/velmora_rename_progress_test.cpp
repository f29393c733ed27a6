#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "command_runner.h"
#include "platform/posix/test_files.h"
#include "platform/posix/two_file_systems.h"
#include "screen_rows.h"

// The progress of long runs through the real velmora-rename: an import of 192 MiB from tmpfs to
// the disk on a pseudo-terminal, to files, with --progress and --no-progress, and an undo. The
// photos are sparse files, a few KiB of data and holes, which cost no time to write or copy and
// count as their whole size. A run is made long by other means: its output is held from the
// start, the terminal's by Ctrl-S, a pipe's by bytes that fill it, so that the command waits on
// its first line for a little more than the second after which a progress line shows.

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::CommandResult;
using testing::Exists;
using testing::LocalSeconds;
using testing::ScreenRows;
using testing::TempFolder;
using testing::TerminalProgram;
using testing::WaitUntil;

// A run held this long after its first file was made has lasted past the second after which it
// shows its progress.
constexpr auto kHeld = 1100ms;

constexpr off_t kPhotoSize = 64 << 20;

// Three photos of 64 MiB on tmpfs, a day apart, and the folder on the disk they go to.
class Progress : public testing::AcrossFileSystems {
 protected:
  void SetUp() override {
    AcrossFileSystems::SetUp();
    if (IsSkipped()) {
      return;
    }
    for (int index = 0; index < 3; ++index) {
      const std::string path = Source(index);
      testing::WriteSparse(path, kPhotoSize,
                           {{0, testing::VariedBytes(4096, static_cast<std::uint32_t>(index))},
                            {kPhotoSize / 2, testing::VariedBytes(4096)}});
      ASSERT_TRUE(testing::SetWriteStamp(path, LocalSeconds(2024, 1, 5 + index, 9, 3, 7)));
    }
  }
  std::string Source(int index) const {
    return Memory() / (std::string(1, static_cast<char>('a' + index)) + ".jpg");
  }
  std::string Target(int index) const {
    return Disk() / ("2024010" + std::to_string(5 + index) + "090307.jpg");
  }
  std::vector<std::string> Files(std::vector<std::string> options) const {
    for (int index = 0; index < 3; ++index) {
      options.push_back(Source(index));
    }
    return options;
  }
  // What a terminal shows of a copy of the three into the disk's folder.
  std::vector<std::string> CopiedRows() const {
    std::vector<std::string> rows;
    for (int index = 0; index < 3; ++index) {
      rows.push_back(Source(index) + " -> " + Target(index));
    }
    rows.emplace_back("3 copied, 0 kept, 0 passed over");
    return rows;
  }

  // Runs the command on a held terminal until the file at first is made, holds it there, and
  // checks that no file after it is made meanwhile (later, what the run shows as it is done);
  // then lets it go on to its end.
  CommandResult HeldAt(const std::vector<std::string>& args, const std::string& first,
                       const std::vector<std::string>& later, const std::string& errFile = {}) {
    TerminalProgram run(VELMORA_RENAME, args, true, errFile);
    EXPECT_TRUE(run.Started());
    EXPECT_TRUE(WaitUntil([&] { return Exists(first); })) << "a hang: " << first << " never came";
    std::this_thread::sleep_for(kHeld);
    for (const std::string& path : later) {
      EXPECT_FALSE(Exists(path)) << path << " was made while the line before it was held";
    }
    run.Resume();
    return run.Finish();
  }
};

// A progress line drawn in place, with the bytes of the three files, mebibytes in all.
std::regex DrawnWithBytes(const std::string& mebibytes) {
  return std::regex("\rvelmora-rename: [0-3] of 3 files, [0-9]+\\.[0-9] of " + mebibytes +
                    "\\.0 MiB");
}

TEST_F(Progress, ACopyAcrossDisksShowsItsBytesAndEachFileAsItIsDone) {
  // The first copy's line is written as soon as its copy is made: the command waits on it.
  const CommandResult result = HeldAt(Files({"--no-journal", "--copy", "--into", Disk().Path()}),
                                      Target(0), {Target(1), Target(2)});

  EXPECT_EQ(result.Status, 0);
  EXPECT_TRUE(std::regex_search(result.Out, DrawnWithBytes("192"))) << result.Out;
  // The screen at the end: the files, the count and how long the run took; the progress line
  // never stood among the lines, and is gone.
  std::vector<std::string> rows = ScreenRows(result.Out);
  ASSERT_EQ(rows.size(), 5u) << result.Out;
  EXPECT_TRUE(std::regex_match(
      rows.back(),
      std::regex("velmora-rename: the run took [0-9]+\\.[0-9] s; 192\\.0 MiB copied at "
                 "[0-9]+\\.[0-9] [KMG]iB/s")))
      << rows.back();
  rows.pop_back();
  EXPECT_EQ(rows, CopiedRows());
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(testing::StatxOf(Target(index)).stx_size, static_cast<std::uint64_t>(kPhotoSize));
  }
}

TEST_F(Progress, ThroughPipesTheOutputIsTheReportAloneHoweverLongTheRun) {
  // The second photo's name is taken: its line on standard error, whose pipe is full, holds the
  // run there past the second after which a terminal would show a progress line.
  testing::WriteFile(Target(1), "another photo");
  testing::PipedProgram run(VELMORA_RENAME,
                            Files({"--no-journal", "--copy", "--into", Disk().Path()}), true);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(WaitUntil([&] { return Exists(Target(0)); }));
  std::this_thread::sleep_for(kHeld);
  EXPECT_FALSE(Exists(Target(2))) << "the file kept was not told of at once";
  const CommandResult result = run.Finish();

  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, Source(0) + " -> " + Target(0) + "\n" + Source(2) + " -> " + Target(2) +
                            "\n2 copied, 1 kept, 0 passed over\n");
  EXPECT_EQ(result.Err, "velmora-rename: kept " + Source(1) + ": File exists\n");
}

TEST_F(Progress, WithProgressAFileGetsALineASecondWithoutControlCharacters) {
  const TempFolder streams;
  const std::string errFile = streams / "err";

  // Standard output on the terminal, held at the first file; standard error to a file.
  const CommandResult result =
      HeldAt(Files({"--progress", "--no-journal", "--copy", "--into", Disk().Path()}), Target(0),
             {Target(1), Target(2)}, errFile);

  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(ScreenRows(result.Out), CopiedRows());
  ASSERT_FALSE(result.Err.empty());
  EXPECT_EQ(result.Err.find_first_of("\r\b\x1b"), std::string::npos) << result.Err;
  const std::regex progress(
      "velmora-rename: [0-3] of 3 files, [0-9]+\\.[0-9] of 192\\.0 MiB(, [^\n]*)?\n");
  const std::regex took(
      "velmora-rename: the run took [0-9]+\\.[0-9] s; 192\\.0 MiB copied at [^\n]*\n");
  std::string lines = result.Err;
  std::size_t shown = 0;
  std::smatch line;
  while (std::regex_search(lines, line, progress, std::regex_constants::match_continuous)) {
    ++shown;
    lines = line.suffix();
  }
  EXPECT_GE(shown, 1u) << result.Err;
  EXPECT_TRUE(std::regex_match(lines, took)) << result.Err;
}

TEST_F(Progress, NoProgressOnATerminalShowsTheFilesAsTheyAreDoneAndNothingElse) {
  const CommandResult result =
      HeldAt(Files({"--no-progress", "--no-journal", "--copy", "--into", Disk().Path()}), Target(0),
             {Target(1), Target(2)});

  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(ScreenRows(result.Out), CopiedRows());
  EXPECT_EQ(result.Out.find("files,"), std::string::npos) << result.Out;
  EXPECT_EQ(result.Out.find("took"), std::string::npos) << result.Out;
}

TEST_F(Progress, AnUndoAcrossDisksShowsItsBytesToo) {
  const TempFolder state;
  const std::string journal = state / "journal";
  const CommandResult moved =
      testing::RunProgram(VELMORA_RENAME, Files({"--journal", journal, "--into", Disk().Path()}));
  ASSERT_EQ(moved.Status, 0) << moved.Err;
  ASSERT_FALSE(Exists(Source(0)));

  // The newest move goes back first: the undo waits on its line, the other two not back yet.
  const CommandResult result =
      HeldAt({"--journal", journal, "--undo"}, Source(2), {Source(1), Source(0)});

  EXPECT_EQ(result.Status, 0);
  EXPECT_TRUE(std::regex_search(result.Out, DrawnWithBytes("192"))) << result.Out;
  const std::vector<std::string> rows = ScreenRows(result.Out);
  ASSERT_EQ(rows.size(), 5u) << result.Out;
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(rows[static_cast<std::size_t>(2 - index)], Target(index) + " -> " + Source(index));
    EXPECT_TRUE(Exists(Source(index)));
    EXPECT_FALSE(Exists(Target(index)));
  }
  EXPECT_EQ(rows[3].rfind("3 moved back, 0 kept; the run of ", 0), 0u) << rows[3];
  EXPECT_TRUE(std::regex_match(
      rows[4], std::regex("velmora-rename: the undo took [0-9]+\\.[0-9] s; 192\\.0 MiB copied at "
                          "[0-9]+\\.[0-9] [KMG]iB/s")))
      << rows[4];
}

}  // namespace
}  // namespace velmora
