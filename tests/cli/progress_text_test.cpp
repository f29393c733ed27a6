/*
 * Each table case is run through ProgressLineText and must match its text exactly and fit within
 * kWidestProgress. DurationText and RunTookText are checked against fixed seconds. A RateWindow is
 * fed timed totals to show which samples its rates count. A RunProgress is driven by BeginWork,
 * then Copied and EntryDone per entry, to show how the expected byte total follows the bytes
 * actually copied.
 */
#include "cli/progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/rate_window.h"
#include "cli/run_progress.h"

// The texts of the progress line and of the run's last line, and the counts and rates they are
// written from.

namespace velmora::cli {
namespace {

// Binary units: kMiB is 1048576 bytes and kGiB is 1024 kMiB, so the texts below divide by 1024.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Bytes default to zero but BytesKnown to true, so a rename-only snapshot passes just the file
// counts; only the "bytes copied that no look before told" case passes false.
ProgressSnapshot Working(std::uint64_t files, std::uint64_t done, std::uint64_t bytes = 0,
                         std::uint64_t bytesDone = 0, bool known = true) {
  ProgressSnapshot now;
  now.Stage = RunStage::Working;
  now.Files = files;
  now.FilesDone = done;
  now.Bytes = bytes;
  now.BytesDone = bytesDone;
  now.BytesKnown = known;
  return now;
}

// SyncSeconds is nonzero only in the sync case, where the line shows it in place of a rate and
// time left.
struct LineCase {
  const char* Name;
  ProgressSnapshot Now;
  RateWindow::Rates Rates;
  double SyncSeconds;
  std::string Text;
};

ProgressSnapshot Syncing(ProgressSnapshot now) {
  now.Syncing = true;
  return now;
}

// Stage stays at its default, which the "the walk of -r" case expects to print as files found.
ProgressSnapshot Listing(std::uint64_t found) {
  ProgressSnapshot now;
  now.Files = found;
  return now;
}

ProgressSnapshot Sizing(std::uint64_t files, std::uint64_t done) {
  ProgressSnapshot now;
  now.Stage = RunStage::Sizing;
  now.Files = files;
  now.FilesDone = done;
  return now;
}

const LineCase kLines[] = {
    {"a copy: by the bytes",
     Working(60, 12, 3 * kGiB, 600 * kMiB),
     {2, 95 * kMiB},
     0,
     "velmora-rename: 12 of 60 files, 0.6 of 3.0 GiB, 95.0 MiB/s, 0:26 left"},
    {"renames: by the files, no bytes",
     Working(60000, 12000),
     {5210.4, 0},
     0,
     "velmora-rename: 12000 of 60000 files, 5210 files/s, 0:09 left"},
    {"a few files a second",
     Working(10, 1),
     {0.44, 0},
     0,
     "velmora-rename: 1 of 10 files, 0.4 files/s, 0:20 left"},
    {"no rate yet",
     Working(60, 0, 3 * kGiB, 0),
     {},
     0,
     "velmora-rename: 0 of 60 files, 0.0 of 3.0 GiB"},
    {"bytes copied that no look before told",
     Working(5, 2, 0, 3 * kMiB + kMiB / 2, false),
     {1, 2 * kMiB},
     0,
     "velmora-rename: 2 of 5 files, 3.5 MiB copied, 2.0 MiB/s, 0:03 left"},
    {"a sidecar beyond the bytes counted on",
     Working(2, 1, 10 * kMiB, 12 * kMiB),
     {1, 4 * kMiB},
     0,
     "velmora-rename: 1 of 2 files, 12.0 of 12.0 MiB, 4.0 MiB/s, 0:01 left"},
    {"files that copy nothing: the time left by the files",
     Working(100, 50, 2 * kGiB, kGiB),
     {10, 0},
     0,
     "velmora-rename: 50 of 100 files, 1.0 of 2.0 GiB, 10 files/s, 0:05 left"},
    {"a sync: its time instead of the rate",
     Syncing(Working(64, 64, 256 * kMiB, 256 * kMiB)),
     {0, 0},
     73.4,
     "velmora-rename: 64 of 64 files, 256.0 of 256.0 MiB, syncing to disk, 1:13"},
    {"hours left",
     Working(10, 1, 100 * kGiB, kGiB),
     {0.1, 10 * kMiB},
     0,
     "velmora-rename: 1 of 10 files, 1.0 of 100.0 GiB, 10.0 MiB/s, 2:48:58 left"},
    {"no time left told past a hundred hours",
     Working(1000, 1),
     {0.001, 0},
     0,
     "velmora-rename: 1 of 1000 files, 0.0 files/s"},
    {"bytes below a KiB",
     Working(3, 1, 900, 300),
     {1, 150},
     0,
     "velmora-rename: 1 of 3 files, 300 of 900 B, 150 B/s, 0:04 left"},
    {"the walk of -r", Listing(12345), {}, 0, "velmora-rename: 12345 files found"},
    {"the sizes looked at",
     Sizing(100000, 300),
     {},
     0,
     "velmora-rename: sizing the files to copy: 300 of 100000"},
    {"too wide for 80 columns: without the program's name",
     Working(1000000, 999999, 1023 * kGiB + 900 * kMiB, 1023 * kGiB + 900 * kMiB),
     {9999.6, 1023 * kMiB + 900 * 1024},
     0,
     "999999 of 1000000 files, 1023.9 of 1023.9 GiB, 1023.9 MiB/s, 0:00 left"},
};

TEST(ProgressLineText, ShowsTheFilesTheBytesTheRateAndTheTimeLeft) {
  for (const LineCase& c : kLines) {
    const std::string text = ProgressLineText(c.Now, c.Rates, c.SyncSeconds);
    EXPECT_EQ(text, c.Text) << c.Name;
    // Every case must fit this width; the last one only fits because the program's name is
    // dropped.
    EXPECT_LE(text.size(), kWidestProgress) << c.Name;
  }
}

TEST(RunTookText, SaysHowLongAndHowFastItCopied) {
  struct Case {
    bool Undo;
    double Seconds;
    std::uint64_t Bytes;
    const char* Text;
  };
  // The rate is bytes over seconds: 3 GiB in 3.42 s is 3072 / 3.42 = 898.2 MiB/s, and 1 GiB in
  // 3725 s is 1048576 / 3725 = 281.5 KiB/s.
  const Case cases[] = {
      {false, 3.42, 3 * kGiB, "velmora-rename: the run took 3.4 s; 3.0 GiB copied at 898.2 MiB/s"},
      {false, 1.04, 0, "velmora-rename: the run took 1.0 s"},
      {true, 125.3, 500 * kMiB,
       "velmora-rename: the undo took 2:05; 500.0 MiB copied at 4.0 MiB/s"},
      {false, 3725, kGiB, "velmora-rename: the run took 1:02:05; 1.0 GiB copied at 281.5 KiB/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTookText(c.Undo, c.Seconds, c.Bytes), c.Text);
  }
}

TEST(DurationText, TenthsUnderAMinuteElseMinutesAndHours) {
  EXPECT_EQ(DurationText(0.04, true), "0.0 s");
  EXPECT_EQ(DurationText(59.94, true), "59.9 s");
  // 59.96 rounds to 60.0 at tenths, so it moves to minutes as 1:00 rather than printing 60.0 s.
  EXPECT_EQ(DurationText(59.96, true), "1:00");
  EXPECT_EQ(DurationText(59.96, false), "1:00");
  EXPECT_EQ(DurationText(9.4, false), "0:09");
  EXPECT_EQ(DurationText(3599.4, false), "59:59");
  EXPECT_EQ(DurationText(3600, false), "1:00:00");
  EXPECT_EQ(DurationText(36000 + 61, false), "10:01:01");
}

// Add takes a time in seconds, then the file and byte totals so far, not increments.
TEST(RateWindow, RatesOverTheLastSecondsOnly) {
  RateWindow window;
  EXPECT_EQ(window.Now().BytesPerSecond, 0);
  window.Add(0, 0, 0);
  window.Add(0.05, 1, 10);
  // Too short a span to tell a rate by.
  EXPECT_EQ(window.Now().FilesPerSecond, 0);
  window.Add(1, 10, 1000);
  EXPECT_DOUBLE_EQ(window.Now().FilesPerSecond, 10);
  EXPECT_DOUBLE_EQ(window.Now().BytesPerSecond, 1000);
  // Fast at first, then slow for longer than the window: only the slow part counts.
  for (int second = 2; second <= 12; ++second) {
    // Files rise by one each second while bytes stay at 1000, so over the recent window the rates
    // come to 1 file/s and 0 B/s.
    window.Add(second, 10 + static_cast<std::uint64_t>(second - 1), 1000);
  }
  EXPECT_NEAR(window.Now().FilesPerSecond, 1, 0.01);
  EXPECT_EQ(window.Now().BytesPerSecond, 0);
}

TEST(RunProgress, TheBytesToCopyComeToTheBytesCopiedEntryByEntry) {
  // Three entries expected to copy 100, 0 and 50 bytes: the first does, the second copies a
  // sidecar of 20 no one counted on, the third turns out a duplicate and copies nothing.
  RunProgress progress;
  // Bytes starts as the sum of the expected sizes, 100 + 0 + 50 = 150.
  progress.BeginWork(3, std::vector<std::uint64_t>{100, 0, 50});
  EXPECT_EQ(progress.Snapshot().Bytes, 150u);
  EXPECT_TRUE(progress.Snapshot().BytesKnown);

  progress.Copied(60);
  EXPECT_EQ(progress.Snapshot().BytesDone, 60u);
  progress.Copied(40);
  progress.EntryDone();
  EXPECT_EQ(progress.Snapshot().Bytes, 150u);
  progress.Copied(20);
  progress.EntryDone();
  // The second entry expected 0 but copied 20, so the total grows by 20 to 170.
  EXPECT_EQ(progress.Snapshot().Bytes, 170u);
  progress.EntryDone();
  const ProgressSnapshot end = progress.Snapshot();
  // The third expected 50 and copied nothing, so its 50 come off: 170 - 50 = 120, which matches
  // BytesDone.
  EXPECT_EQ(end.Bytes, 120u);
  EXPECT_EQ(end.BytesDone, 120u);
  EXPECT_EQ(end.FilesDone, 3u);
}

TEST(RunProgress, WithoutBytesExpectedTheCopiedAreCountedOnly) {
  RunProgress progress;
  // With no expected sizes BytesKnown is false, and copied bytes only add to BytesDone.
  progress.BeginWork(2, std::vector<std::uint64_t>());
  progress.Copied(10);
  progress.EntryDone();
  const ProgressSnapshot now = progress.Snapshot();
  EXPECT_FALSE(now.BytesKnown);
  EXPECT_EQ(now.Bytes, 0u);
  EXPECT_EQ(now.BytesDone, 10u);
  EXPECT_EQ(now.FilesDone, 1u);
}

}  // namespace
}  // namespace velmora::cli
