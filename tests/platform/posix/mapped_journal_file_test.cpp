/*
 * Exercises the journal file in a real temporary folder, with limits small enough to reach. A run
 * gets its header from NewRun, opens a region with its start and continuation lines, appends
 * moves, and ends when the region is released. Each test reads the file back with ReadJournal, and
 * two opens of one path stand for two processes.
 */
#include "platform/posix/mapped_journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "core/journal/journal_reader.h"
#include "platform/posix/test_files.h"

// The journal file on a real file system, with chunks and limits small enough to reach.

namespace velmora {
namespace {

using posix::JournalLimits;
using posix::MappedJournalFile;
using testing::ReadFile;
using testing::TempFolder;

// Sizes in bytes, small enough that 200 moves (about 8 KiB) fill more than one chunk and a dozen
// runs pass PruneFrom.
constexpr JournalLimits kSmall{4096, 16384, 64 << 10, 16 << 10};

// The continuation line heads each later chunk of the run. A failed open is reported through
// whyNot, and the empty pointer is still returned.
std::unique_ptr<JournalRegion> StartRun(MappedJournalFile& file, RunHeader& header) {
  header = file.NewRun(kRenameRun);
  std::string whyNot;
  auto region = file.OpenRegion(EncodeRunStart(header), EncodeContinued(header.Id), whyNot);
  EXPECT_TRUE(region) << whyNot;
  return region;
}

// PatchLast(0, kMovedLetter) rewrites the first byte of the record just appended, which
// ReadJournal reads as confirmed. A failed append stops only this helper, not the test.
void AppendMoves(JournalRegion& region, const RunHeader& header, int from, int to) {
  std::string whyNot;
  for (int i = from; i < to; ++i) {
    ASSERT_TRUE(region.Append(
        EncodeMove(header.Id, "/old/" + std::to_string(i), "/new/" + std::to_string(i)), whyNot))
        << whyNot;
    region.PatchLast(0, kMovedLetter);
  }
}

std::size_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// path is declared after folder, so the folder is made before its name is taken; each test gets a
// fresh folder.
class MappedJournal : public ::testing::Test {
 protected:
  TempFolder folder;
  const std::string path = folder / "journal";
};

TEST_F(MappedJournal, ChunksGrowAndARunAtTheEndGivesItsTailBack) {
  MappedJournalFile file(path, kSmall);
  RunHeader header;
  {
    auto region = StartRun(file, header);
    AppendMoves(*region, header, 0, 500);  // about 20 KiB: chunks of 4, 8 and 16 KiB
  }
  // The region's release at the end of the block ended the run, so by now the tail of its last
  // chunk has been given back.
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);  // no padding left
  EXPECT_NE(text.find("\nC " + header.Id + " "), std::string::npos);
  const std::vector<JournalRun> runs = ReadJournal(text);
  ASSERT_EQ(runs.size(), 1U);
  ASSERT_EQ(runs[0].Moves.size(), 500U);
  EXPECT_EQ(runs[0].Moves[499].NewPath, "/new/499");
  EXPECT_TRUE(runs[0].Moves[499].Confirmed);
  EXPECT_EQ(runs[0].Header.Folder, std::filesystem::current_path().string());
}

TEST_F(MappedJournal, TwoRunsAtOnceWriteTheirOwnChunks) {
  MappedJournalFile one(path, kSmall);
  MappedJournalFile two(path, kSmall);  // another open, as another process has
  RunHeader first;
  RunHeader second;
  auto firstRegion = StartRun(one, first);
  auto secondRegion = StartRun(two, second);
  // Six rounds of 50 moves each, interleaved, give each run 300 moves in its own chunks, and each
  // run reads back in order.
  for (int step = 0; step < 300; step += 50) {
    AppendMoves(*firstRegion, first, step, step + 50);
    AppendMoves(*secondRegion, second, step, step + 50);
  }
  firstRegion.reset();
  secondRegion.reset();

  const std::vector<JournalRun> runs = ReadJournal(ReadFile(path));
  ASSERT_EQ(runs.size(), 2U);
  for (const JournalRun& run : runs) {
    ASSERT_EQ(run.Moves.size(), 300U);
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(run.Moves[static_cast<std::size_t>(i)].OldPath, "/old/" + std::to_string(i));
    }
  }
}

TEST_F(MappedJournal, ARefusedMoveIsTakenBackAndAnUnconfirmedOneStays) {
  MappedJournalFile file(path, kSmall);
  RunHeader header;
  {
    auto region = StartRun(file, header);
    std::string whyNot;
    ASSERT_TRUE(region->Append(EncodeMove(header.Id, "/refused", "/taken"), whyNot));
    // DropLast takes back the refused move. The last move is never patched, so it stays as a move
    // begun but not confirmed.
    region->DropLast();
    AppendMoves(*region, header, 0, 1);
    ASSERT_TRUE(region->Append(EncodeMove(header.Id, "/killed", "/half"), whyNot));
  }
  const std::vector<JournalRun> runs = ReadJournal(ReadFile(path));
  ASSERT_EQ(runs.size(), 1U);
  ASSERT_EQ(runs[0].Moves.size(), 2U);
  EXPECT_EQ(runs[0].Moves[0].OldPath, "/old/0");
  EXPECT_TRUE(runs[0].Moves[0].Confirmed);
  EXPECT_EQ(runs[0].Moves[1].OldPath, "/killed");
  EXPECT_FALSE(runs[0].Moves[1].Confirmed);
}

TEST_F(MappedJournal, ALargeJournalIsPrunedOnlyWhenNoOtherRunWrites) {
  std::vector<std::string> ids;
  const auto oneRun = [&](MappedJournalFile& file) {
    RunHeader header;
    auto region = StartRun(file, header);
    AppendMoves(*region, header, 0, 200);  // about 8 KiB
    ids.push_back(header.Id);
  };
  // Another run writes all along: the journal grows past the limit and stays whole.
  {
    MappedJournalFile other(path, kSmall);
    RunHeader otherHeader;
    auto otherRegion = StartRun(other, otherHeader);
    // Twelve runs are written while another run's region is open: 13 runs in all, and none is
    // pruned.
    for (int run = 0; run < 12; ++run) {
      MappedJournalFile file(path, kSmall);
      oneRun(file);
    }
    EXPECT_GT(SizeOf(path), kSmall.PruneFrom);
    EXPECT_EQ(ReadJournal(ReadFile(path)).size(), 13U);
  }
  // Alone, the next run prunes it to the newest runs that fit, then writes its own.
  MappedJournalFile file(path, kSmall);
  oneRun(file);
  const std::vector<JournalRun> runs = ReadJournal(ReadFile(path));
  // The bound is PruneTo plus room for the one run of about 8 KiB written after the prune.
  EXPECT_LE(SizeOf(path), kSmall.PruneTo + 9000);
  ASSERT_GE(runs.size(), 2U);
  EXPECT_LT(runs.size(), 5U);
  EXPECT_EQ(runs.back().Header.Id, ids.back());
  EXPECT_EQ(runs[runs.size() - 2].Header.Id, ids[ids.size() - 2]);
  EXPECT_EQ(runs.back().Moves.size(), 200U);
}

TEST_F(MappedJournal, ReadingAJournalThatIsNotThereGivesNothing) {
  MappedJournalFile file(folder / "none", kSmall);
  // text starts non-empty to show that ReadAll clears it, and reading must not create the file.
  std::string text = "left";
  std::string whyNot;
  EXPECT_TRUE(file.ReadAll(text, whyNot));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(testing::Exists(folder / "none"));
}

}  // namespace
}  // namespace velmora
