#include "platform/posix/journal/mapped_journal_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

constexpr JournalLimits kSmall{4096, 16384, 64 << 10, 16 << 10};

std::unique_ptr<JournalRegion> StartRun(MappedJournalFile& file, RunHeader& header) {
  header = file.NewRun(kRenameRun);
  std::string whyNot;
  auto region = file.OpenRegion(EncodeRunStart(header), EncodeContinued(header.Id), 0, whyNot);
  EXPECT_TRUE(region) << whyNot;
  return region;
}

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
  EXPECT_LE(SizeOf(path), kSmall.PruneTo + 9000);
  ASSERT_GE(runs.size(), 2U);
  EXPECT_LT(runs.size(), 5U);
  EXPECT_EQ(runs.back().Header.Id, ids.back());
  EXPECT_EQ(runs[runs.size() - 2].Header.Id, ids[ids.size() - 2]);
  EXPECT_EQ(runs.back().Moves.size(), 200U);
}

TEST_F(MappedJournal, AJournalWithAFieldNoValueHoldsIsPrunedAllTheSame) {
  // An earlier run's copy whose stamp has 19 digits, its checksum right, then enough runs to
  // reach the limit: the prune reads it as a bad line, as --undo does, and goes on.
  std::string text =
      EncodeRunStart(RunHeader{"0123456789abcdef", kRenameRun, "2024-01-05T09:03:07Z", "1", "/"});
  const std::string body = "K 0123456789abcdef /a /b 1 9999999999999999999.000000000";
  char crc[16];
  std::snprintf(crc, sizeof crc, " %08x\n", LineChecksum(body));
  text += body + crc;
  testing::WriteFile(path, text);
  std::string last;
  for (int run = 0; run < 10; ++run) {
    MappedJournalFile file(path, kSmall);
    RunHeader header;
    auto region = StartRun(file, header);
    AppendMoves(*region, header, 0, 200);
    last = header.Id;
  }
  const std::vector<JournalRun> runs = ReadJournal(ReadFile(path));
  ASSERT_FALSE(runs.empty());
  EXPECT_LT(runs.size(), 10U);  // pruned on the way
  EXPECT_EQ(runs.back().Header.Id, last);
  EXPECT_NE(runs.front().Header.Id, "0123456789abcdef");
}

TEST_F(MappedJournal, ARegionDroppedWholeLeavesNoTrace) {
  MappedJournalFile file(path, kSmall);
  RunHeader kept;
  auto keptRegion = StartRun(file, kept);
  AppendMoves(*keptRegion, kept, 0, 3);
  keptRegion.reset();
  const std::string before = ReadFile(path);
  // Dropped while its chunk is the last of the file: the file is as it was.
  {
    RunHeader header;
    auto region = StartRun(file, header);
    region->DropAll();
  }
  EXPECT_EQ(ReadFile(path), before);
  // Dropped with another run's chunk after it: padding in its place.
  MappedJournalFile other(path, kSmall);
  RunHeader dropped;
  RunHeader after;
  auto droppedRegion = StartRun(file, dropped);
  auto afterRegion = StartRun(other, after);
  AppendMoves(*afterRegion, after, 0, 1);
  droppedRegion->DropAll();
  droppedRegion.reset();
  afterRegion.reset();
  const std::vector<JournalRun> runs = ReadJournal(ReadFile(path));
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[0].Header.Id, kept.Id);
  EXPECT_EQ(runs[1].Header.Id, after.Id);
}

TEST_F(MappedJournal, ARoomAskedForComesInTheFirstChunk) {
  MappedJournalFile file(path, kSmall);
  const RunHeader header = file.NewRun(kUndoMovesRun);
  std::string whyNot;
  const std::string move = EncodeMove(header.Id, "/new/0", "/old/0");
  auto region = file.OpenRegion(EncodeRunStart(header), EncodeContinued(header.Id),
                                500 * move.size(), whyNot);
  ASSERT_TRUE(region) << whyNot;
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(region->Append(move, whyNot)) << whyNot;
  }
  region.reset();
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.find("\nC "), std::string::npos);  // five times the first chunk, in one
  ASSERT_EQ(ReadJournal(text).size(), 1U);
  EXPECT_EQ(ReadJournal(text)[0].Moves.size(), 500U);
}

// A child that opens a run in the journal at path, says so on ready, and waits to be killed.
pid_t StartWritingRun(const std::string& path, int& ready) {
  int fds[2];
  if (::pipe(fds) != 0) {
    return -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    MappedJournalFile file(path, kSmall);
    const RunHeader header = file.NewRun(kRenameRun);
    std::string whyNot;
    auto region = file.OpenRegion(EncodeRunStart(header), EncodeContinued(header.Id), 0, whyNot);
    const char byte = region ? '1' : '0';
    if (::write(fds[1], &byte, 1) != 1) {
      ::_exit(1);
    }
    ::pause();
    ::_exit(0);
  }
  ::close(fds[1]);
  ready = fds[0];
  return child;
}

TEST_F(MappedJournal, AReaderTellsARunThatIsStillWriting) {
  MappedJournalFile writer(path, kSmall);
  RunHeader first;
  auto firstRegion = StartRun(writer, first);
  AppendMoves(*firstRegion, first, 0, 10);
  int ready = -1;
  const pid_t other = StartWritingRun(path, ready);
  ASSERT_GT(other, 0);
  char byte = 0;
  ASSERT_EQ(::read(ready, &byte, 1), 1);
  ::close(ready);
  ASSERT_EQ(byte, '1');

  MappedJournalFile reader(path, kSmall);
  std::string text;
  std::string whyNot;
  ASSERT_TRUE(reader.ReadAll(text, whyNot)) << whyNot;
  std::vector<JournalRun> runs = ReadJournal(text);
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_TRUE(reader.IsWriting(runs[0].Offset));  // this process, another open of the file
  EXPECT_TRUE(reader.IsWriting(runs[1].Offset));  // another process
  EXPECT_FALSE(reader.IsWriting(runs[0].Offset + 1));

  // A run that ends, or is killed, writes no more.
  firstRegion.reset();
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ASSERT_TRUE(reader.ReadAll(text, whyNot)) << whyNot;
  runs = ReadJournal(text);
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_FALSE(reader.IsWriting(runs[0].Offset));
  EXPECT_FALSE(reader.IsWriting(runs[1].Offset));
}

TEST_F(MappedJournal, OnlyARegularFileIsTakenAsTheJournal) {
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string Path;
    std::string Writing;  // why OpenForWriting refuses it
    std::string Reading;  // why ReadAll does
  };
  const Case cases[] = {
      {"/dev/zero", "not a regular file (a character device)",
       "not a regular file (a character device)"},
      {"/dev/full", "not a regular file (a character device)",
       "not a regular file (a character device)"},
      {fifo, "not a regular file (a FIFO)", "not a regular file (a FIFO)"},
      {folder.Path(), "Is a directory", "not a regular file (a folder)"},
  };
  for (const Case& c : cases) {
    MappedJournalFile forWriting(c.Path, kSmall);
    std::string whyNot;
    EXPECT_FALSE(forWriting.OpenForWriting(whyNot)) << c.Path;
    EXPECT_EQ(whyNot, c.Writing) << c.Path;
    whyNot.clear();
    EXPECT_FALSE(forWriting.OpenRegion("R x\n", "C x\n", 0, whyNot)) << c.Path;
    EXPECT_EQ(whyNot, c.Writing) << c.Path;

    MappedJournalFile forReading(c.Path, kSmall);
    std::string text;
    whyNot.clear();
    EXPECT_FALSE(forReading.ReadAll(text, whyNot)) << c.Path;
    EXPECT_EQ(whyNot, c.Reading) << c.Path;
    EXPECT_EQ(text, "");
  }
}

TEST_F(MappedJournal, AJournalReachedThroughALinkIsPrunedWhereItLies) {
  const std::string real = folder / "real";
  const std::string link = folder / "link";
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  std::vector<std::string> ids;
  for (int run = 0; run < 14; ++run) {  // about 8 KiB each: past PruneFrom, pruned on the way
    MappedJournalFile file(link, kSmall);
    RunHeader header;
    auto region = StartRun(file, header);
    AppendMoves(*region, header, 0, 200);
    ids.push_back(header.Id);
  }

  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(std::filesystem::read_symlink(link), real);
  EXPECT_EQ(testing::NamesIn(folder.Path()), (std::vector<std::string>{"link", "real"}));
  const std::vector<JournalRun> runs = ReadJournal(ReadFile(real));
  EXPECT_LT(runs.size(), ids.size());  // pruned
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().Header.Id, ids.back());
  EXPECT_EQ(runs.back().Moves.size(), 200U);
}

// A move record of exactly size bytes, newline included.
std::string MoveOfSize(const RunHeader& header, std::size_t size) {
  const std::size_t shortest = EncodeMove(header.Id, "/", "/b").size();
  return EncodeMove(header.Id, "/" + std::string(size - shortest, 'a'), "/b");
}

TEST_F(MappedJournal, AChunkCutToWhatItHoldsLeavesNoMapPastTheEndOfTheFile) {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page != 4096) {
    GTEST_SKIP() << "the chunk sizes below are laid out for pages of 4096 bytes, not " << page;
  }
  // In a child, as a write past the end of the file raises SIGBUS, and the file size limit (the
  // disk that runs full) is the process's.
  const pid_t child = ::fork();
  if (child == 0) {
    MappedJournalFile file(path, kSmall);
    RunHeader header;
    header = file.NewRun(kRenameRun);
    std::string whyNot;
    const std::string first = EncodeRunStart(header);
    auto region = file.OpenRegion(first, EncodeContinued(header.Id), 0, whyNot);
    if (!region) {
      ::_exit(10);
    }
    // Fills the chunk in use to exactly used bytes of its capacity.
    const auto fill = [&](std::size_t used, std::size_t to) {
      for (; to - used > 200; used += 100) {
        if (!region->Append(MoveOfSize(header, 100), whyNot)) {
          ::_exit(11);
        }
      }
      if (!region->Append(MoveOfSize(header, to - used), whyNot)) {
        ::_exit(12);
      }
    };
    fill(first.size(), 4096);  // the first chunk, full to its last byte
    const std::size_t continuation = EncodeContinued(header.Id).size();
    if (!region->Append(MoveOfSize(header, 100), whyNot)) {  // the second chunk, 8 KiB at 4096
      ::_exit(13);
    }
    fill(continuation + 100, 4096);  // half of it: the file will be cut at 8192, a page boundary
    const struct rlimit limit = {9000, 9000};
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      ::_exit(14);
    }
    // Too large for what is left: the chunk is cut to 8192 bytes, and the next one is refused.
    if (region->Append(MoveOfSize(header, 5000), whyNot)) {
      ::_exit(15);
    }
    // Small enough for the old chunk's tail, which lay past the end of the file once it was cut.
    if (region->Append(MoveOfSize(header, 100), whyNot)) {
      ::_exit(16);
    }
    region.reset();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(SizeOf(path), 8192U);
  const std::vector<JournalRun> runs = ReadJournal(ReadFile(path));
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].Moves.back().NewPath, "/b");
}

TEST_F(MappedJournal, ReadingAJournalThatIsNotThereGivesNothing) {
  MappedJournalFile file(folder / "none", kSmall);
  std::string text = "left";
  std::string whyNot;
  EXPECT_TRUE(file.ReadAll(text, whyNot));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(testing::Exists(folder / "none"));
}

}  // namespace
}  // namespace velmora
