#include "core/journal/journal_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

RunHeader Header(const std::string& id, const std::string& kind = kRenameRun) {
  return RunHeader{id, kind, "2024-01-05T09:03:07Z", "4242", "/home/u"};
}

std::string Moved(const std::string& id, const std::string& from, const std::string& to) {
  std::string line = EncodeMove(id, from, to);
  line.front() = kMovedLetter;
  return line;
}

// The paths of a run's moves, "old>new" each, a '?' after a move not confirmed.
std::vector<std::string> MovesOf(const JournalRun& run) {
  std::vector<std::string> moves;
  for (const JournalMove& move : run.Moves) {
    moves.push_back(move.OldPath + ">" + move.NewPath + (move.Confirmed ? "" : "?"));
  }
  return moves;
}

constexpr char kA[] = "aaaaaaaaaaaaaaaa";
constexpr char kB[] = "bbbbbbbbbbbbbbbb";

TEST(ReadJournal, RunsInTheirChunksAndThePaddingBetween) {
  // Two runs at once: a's first chunk, b's first chunk, a's second chunk, each padded.
  const std::string text = EncodeRunStart(Header(kA)) + Moved(kA, "/1", "/2") + "\n\n\n" +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/x", "/y") +
                           std::string(100, '\0') + "\n" + EncodeContinued(kA) +
                           EncodeMove(kA, "/3", "/4") + "\n\n";

  const std::vector<JournalRun> runs = ReadJournal(text);

  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[0].Header.Id, kA);
  EXPECT_EQ(runs[0].Header.Folder, "/home/u");
  EXPECT_EQ(MovesOf(runs[0]), (std::vector<std::string>{"/1>/2", "/3>/4?"}));
  EXPECT_EQ(runs[1].Header.Id, kB);
  EXPECT_EQ(MovesOf(runs[1]), (std::vector<std::string>{"/x>/y"}));
}

TEST(ReadJournal, ATornRecordEndsItsRunAndNoOther) {
  const std::string torn = Moved(kA, "/3", "/4").substr(0, 30);
  const std::string text = EncodeRunStart(Header(kA)) + Moved(kA, "/1", "/2") + torn + "\n\n" +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/x", "/y") + torn + "\n" +
                           Moved(kB, "/z", "/w") +  // after a bad line: not taken
                           EncodeContinued(kA) + Moved(kA, "/5", "/6") +  // a's run has ended
                           EncodeContinued(kB) + Moved(kB, "/7", "/8");

  const std::vector<JournalRun> runs = ReadJournal(text);

  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(MovesOf(runs[0]), (std::vector<std::string>{"/1>/2"}));
  EXPECT_EQ(MovesOf(runs[1]), (std::vector<std::string>{"/x>/y"}));
}

TEST(ReadJournal, LinesOfAnotherRunOrWithoutAChunkAreNotTaken) {
  const std::string text = Moved(kA, "/0", "/0'") +                              // before any chunk
                           EncodeRunStart(Header(kA)) + Moved(kB, "/x", "/y") +  // not a's
                           Moved(kA, "/1", "/2") + EncodeRunStart(Header(kB)) +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/3", "/4");

  const std::vector<JournalRun> runs = ReadJournal(text);

  ASSERT_EQ(runs.size(), 2U);
  EXPECT_TRUE(runs[0].Moves.empty());
  EXPECT_TRUE(runs[1].Moves.empty());  // its id came twice: the second R is no chunk of it
}

TEST(ReadJournal, TheRunToUndoIsTheLastRenameRunThatMovedAndIsNotUndone) {
  const std::string kC = "cccccccccccccccc";
  const std::string kUndo = "uuuuuuuuuuuuuuuu";
  const std::string kEmpty = "eeeeeeeeeeeeeeee";
  const std::string text = EncodeRunStart(Header(kA)) + Moved(kA, "/1", "/2") +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/3", "/4") +
                           EncodeRunStart(Header(kC)) + Moved(kC, "/5", "/6") +
                           EncodeRunStart(Header(kUndo, kUndoRun)) + EncodeUndone(kUndo, kC) +
                           EncodeRunStart(Header(kEmpty));

  std::vector<JournalRun> runs = ReadJournal(text);

  ASSERT_EQ(runs.size(), 5U);
  EXPECT_TRUE(runs[2].Undone);
  EXPECT_EQ(runs[3].Undid, (std::vector<std::string>{kC}));
  ASSERT_NE(LastRunToUndo(runs), nullptr);
  EXPECT_EQ(LastRunToUndo(runs)->Header.Id, kB);
  runs[1].Undone = true;
  EXPECT_EQ(LastRunToUndo(runs)->Header.Id, kA);
  runs[0].Undone = true;
  EXPECT_EQ(LastRunToUndo(runs), nullptr);
  EXPECT_EQ(LastRunToUndo({}), nullptr);
}

TEST(ReadJournal, PruningKeepsTheNewestRunsThatFit) {
  std::string text;
  std::vector<std::string> ids;
  for (char id = 'a'; id <= 'e'; ++id) {
    ids.emplace_back(16, id);
    text += EncodeRunStart(Header(ids.back())) + Moved(ids.back(), "/old", "/new");
  }
  const std::vector<JournalRun> runs = ReadJournal(text);
  const std::size_t runSize = EncodeRun(runs[0]).size();
  ASSERT_EQ(text.size(), 5 * runSize);

  const auto keptIds = [](const std::string& journal) {
    std::vector<std::string> kept;
    for (const JournalRun& run : ReadJournal(journal)) {
      kept.push_back(run.Header.Id);
    }
    return kept;
  };
  EXPECT_EQ(EncodeNewestRuns(runs, text.size()), text);
  EXPECT_EQ(keptIds(EncodeNewestRuns(runs, 2 * runSize + runSize / 2)),
            (std::vector<std::string>{ids[3], ids[4]}));
  // The newest run stays, however small the limit.
  EXPECT_EQ(keptIds(EncodeNewestRuns(runs, 1)), (std::vector<std::string>{ids[4]}));
}

TEST(ReadJournal, ARunWrittenAgainReadsTheSame) {
  JournalRun run{Header(kA), {{"/a b", "/c\nd", true}, {"/e", "/f", false}}, {kB}, false};
  const std::vector<JournalRun> read = ReadJournal(EncodeRun(run));
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(MovesOf(read[0]), MovesOf(run));
  EXPECT_EQ(read[0].Undid, run.Undid);
}

}  // namespace
}  // namespace velmora
