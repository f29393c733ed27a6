#include "core/journal/journal_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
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

TEST(ReadJournal, ATornLastRecordEndsItsRunQuietly) {
  const std::string torn = Moved(kA, "/3", "/4").substr(0, 30);
  // A copy cut short can also leave its head and its tail with padding between them.
  const std::string tornTwice =
      Moved(kB, "/z", "/w").substr(0, 12) + "\n\n\n" + Moved(kB, "/z", "/w").substr(22);
  const std::string text = EncodeRunStart(Header(kA)) + Moved(kA, "/1", "/2") + torn + "\n\n" +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/x", "/y") + tornTwice + "\n\n";
  JournalFaults faults;

  const std::vector<JournalRun> runs = ReadJournal(text, &faults);

  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(MovesOf(runs[0]), (std::vector<std::string>{"/1>/2"}));
  EXPECT_EQ(MovesOf(runs[1]), (std::vector<std::string>{"/x>/y"}));
  EXPECT_TRUE(faults.Damaged.empty());
  EXPECT_EQ(faults.Rejected, 0U);
}

TEST(ReadJournal, ABadLineWithMoreOfItsRunAfterItIsDamageAndPassedOver) {
  const std::string torn = Moved(kA, "/3", "/4").substr(0, 30);
  std::string badCrc = Moved(kB, "/q", "/r");
  badCrc[badCrc.size() - 2] = badCrc[badCrc.size() - 2] == '0' ? '1' : '0';
  std::string badContinued = EncodeContinued(kB);
  badContinued[3] = 'X';
  // Lines: 1 R a, 2 M a, 3 torn, 4 (empty), 5 R b, 6 M b, 7 torn, 8 M b, 9 C a, 10 M a, 11 C b,
  // 12 M b, 13 bad checksum, 14 M b, 15 C a, 16 M a, 17 damaged C b, 18 M b.
  const std::string text = EncodeRunStart(Header(kA)) + Moved(kA, "/1", "/2") + torn + "\n\n" +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/x", "/y") + torn + "\n" +
                           Moved(kB, "/z", "/w") +  // after a bad line of its chunk
                           EncodeContinued(kA) + Moved(kA, "/5", "/6") +  // a goes on
                           EncodeContinued(kB) + Moved(kB, "/7", "/8") + badCrc +
                           Moved(kB, "/9", "/10") + EncodeContinued(kA) + Moved(kA, "/11", "/12") +
                           badContinued + Moved(kB, "/13", "/14");
  JournalFaults faults;

  const std::vector<JournalRun> runs = ReadJournal(text, &faults);

  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(MovesOf(runs[0]), (std::vector<std::string>{"/1>/2", "/5>/6", "/11>/12"}));
  EXPECT_EQ(MovesOf(runs[1]),
            (std::vector<std::string>{"/x>/y", "/z>/w", "/7>/8", "/9>/10", "/13>/14"}));
  std::vector<std::size_t> numbers;
  for (const DamagedLine& line : faults.Damaged) {
    numbers.push_back(line.Number);
  }
  EXPECT_EQ(numbers, (std::vector<std::size_t>{3, 7, 13, 17}));
  ASSERT_EQ(faults.Damaged.size(), 4U);
  EXPECT_EQ(faults.Damaged[0].Text, torn);
  EXPECT_EQ(faults.Damaged[2].Text + "\n", badCrc);
  EXPECT_EQ(faults.Rejected, 4U);
}

TEST(ReadJournal, EveryLineOfACrLfJournalIsRejectedAndCounted) {
  std::string text;
  for (const std::string& line :
       {EncodeRunStart(Header(kA)), Moved(kA, "/1", "/2"), Moved(kA, "/3", "/4"),
        EncodeRunStart(Header(kB)), Moved(kB, "/5", "/6")}) {
    text += line.substr(0, line.size() - 1) + "\r\n";
  }
  text += "\r\n";  // padding, turned into a line of its own
  JournalFaults faults;

  EXPECT_TRUE(ReadJournal(text, &faults).empty());
  EXPECT_TRUE(faults.Damaged.empty());
  EXPECT_EQ(faults.Rejected, 6U);
}

TEST(ReadJournal, LinesOfAnotherRunOrWithoutAChunkAreNotTaken) {
  const std::string text = Moved(kA, "/0", "/0'") +                              // before any chunk
                           EncodeRunStart(Header(kA)) + Moved(kB, "/x", "/y") +  // not a's
                           Moved(kA, "/1", "/2") + EncodeRunStart(Header(kB)) +
                           EncodeRunStart(Header(kB)) + Moved(kB, "/3", "/4") +
                           Moved(kA, "/5", "/6");  // still in the chunk of no run
  JournalFaults faults;

  const std::vector<JournalRun> runs = ReadJournal(text, &faults);

  ASSERT_EQ(runs.size(), 2U);
  // b's line stood in a's chunk, and a's line after it: damage in a chunk that goes on.
  EXPECT_EQ(MovesOf(runs[0]), (std::vector<std::string>{"/1>/2"}));
  EXPECT_TRUE(runs[1].Moves.empty());  // its id came twice: the second R is no chunk of it
  ASSERT_EQ(faults.Damaged.size(), 1U);
  EXPECT_EQ(faults.Damaged[0].Number, 3U);
  EXPECT_EQ(faults.Rejected, 5U);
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

// The lines of an undo run of this version: its U line, then each move back as a move of its own.
std::string UndoMoves(const std::string& id, const std::string& undone,
                      const std::vector<std::string>& moves) {
  std::string text = EncodeRunStart(Header(id, kUndoMovesRun)) + EncodeUndone(id, undone);
  for (const std::string& move : moves) {
    // "<letter> <from> <to>"
    const std::size_t space = move.find(' ', 2);
    std::string line = EncodeMove(id, move.substr(2, space - 2), move.substr(space + 1));
    line.front() = move.front();
    text += line;
  }
  return text;
}

TEST(ReadJournal, ARunIsUndoneOnceEveryMoveIsBackOrGone) {
  const std::string kU1 = "1111111111111111";
  const std::string kU2 = "2222222222222222";
  const std::string renames = EncodeRunStart(Header(kA)) + Moved(kA, "/0", "/0'") +
                              EncodeRunStart(Header(kB)) + Moved(kB, "/1", "/2") +
                              Moved(kB, "/3", "/4") + Moved(kB, "/5", "/6") + Moved(kB, "/7", "/8");
  // The first undo put /6 back, found /4 gone and ended as it moved /2; /8 stayed (not recorded).
  const std::string firstUndo = UndoMoves(kU1, kB, {"M /6 /5", "G /4 /3", "I /2 /1"});

  std::vector<JournalRun> runs = ReadJournal(renames + firstUndo);

  ASSERT_EQ(runs.size(), 3U);
  const std::vector<JournalMove> moves = runs[1].Moves;  // a copy: runs is read again below
  EXPECT_FALSE(runs[1].Undone);
  EXPECT_EQ(LastRunToUndo(runs), &runs[1]);
  EXPECT_TRUE(moves[2].Settled && moves[1].Settled);
  EXPECT_FALSE(moves[0].Settled || moves[3].Settled);
  EXPECT_TRUE(moves[0].UndoInterrupted);
  EXPECT_FALSE(moves[3].UndoInterrupted);
  EXPECT_EQ(MovesOf(runs[2]), (std::vector<std::string>{"/6>/5", "/4>/3?", "/2>/1?"}));
  EXPECT_TRUE(runs[2].Moves[1].Gone);
  // A reader of an earlier version takes the first U line as the undo of the whole run, and
  // finds every other line where it always did.
  EXPECT_EQ(firstUndo.find("\nU "), firstUndo.find('\n'));

  // The second puts back the rest: the run is undone, and the run before is next.
  runs = ReadJournal(renames + firstUndo + UndoMoves(kU2, kB, {"M /8 /7", "G /2 /1"}));
  ASSERT_EQ(runs.size(), 4U);
  EXPECT_TRUE(runs[1].Undone);
  EXPECT_EQ(LastRunToUndo(runs), &runs[0]);

  // Pruned, the journal reads the same.
  const std::vector<JournalRun> pruned =
      ReadJournal(EncodeNewestRuns(ReadJournal(renames + firstUndo), 1 << 20));
  ASSERT_EQ(pruned.size(), 3U);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(pruned[1].Moves[i].Settled, moves[i].Settled) << i;
  }
  EXPECT_TRUE(pruned[2].Moves[1].Gone);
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

// A line as the journal would write it, from its body: the checksum it lacks, then the newline.
std::string Sealed(const std::string& body) {
  char crc[16];
  std::snprintf(crc, sizeof crc, " %08x\n", LineChecksum(body));
  return body + crc;
}

TEST(ReadJournal, AFieldNoValueHoldsIsABadLineAndNoError) {
  // Nineteen nines pass as digits; no stamp holds them. The line is passed over as damage, and
  // pruning reads it the same way.
  const std::string text =
      EncodeRunStart(Header(kA)) + Moved(kA, "/1", "/2") +
      Sealed("K " + std::string(kA) + " /3 /4 12 9999999999999999999.000000000") +
      Sealed("B " + std::string(kA) + " /5 /6 99999999999999999999 1.000000000") +
      Moved(kA, "/7", "/8");
  JournalFaults faults;

  const std::vector<JournalRun> runs = ReadJournal(text, &faults);

  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(MovesOf(runs[0]), (std::vector<std::string>{"/1>/2", "/7>/8"}));
  EXPECT_EQ(faults.Rejected, 2U);
  EXPECT_EQ(ReadJournal(EncodeNewestRuns(runs, 1 << 20)).at(0).Moves.size(), 2U);
}

TEST(ReadJournal, WhatTheRunTookBackIsSettled) {
  const FileIdentity copy{5, 1704445387, 0};
  std::string across = EncodeMoveAcross(kA, "/a", "/b", copy);
  across.front() = kAcrossMadeLetter;
  std::string copied = EncodeCopy(kA, "/e", "/f", copy);
  copied.front() = kCopiedLetter;
  const std::string text = EncodeRunStart(Header(kA)) + across + EncodeCopyGone(kA, "/b") +
                           Moved(kA, "/c", "/d") + EncodeCopyGone(kA, "/d") + copied +
                           EncodeCopyGone(kA, "/f") +
                           EncodeMoveAcross(kA, "/g", "/h", copy);  // the run ended here

  const std::vector<JournalRun> runs = ReadJournal(text);

  ASSERT_EQ(runs.size(), 1U);
  const std::vector<JournalMove>& moves = runs[0].Moves;
  ASSERT_EQ(moves.size(), 7U);
  EXPECT_TRUE(moves[0].Across && moves[0].Confirmed && moves[0].Settled);
  EXPECT_EQ(moves[0].Identity, copy);
  EXPECT_TRUE(moves[2].Settled);  // a move on one file system, taken back
  EXPECT_TRUE(moves[4].Settled);  // a copy removed again
  EXPECT_TRUE(moves[6].Across);
  EXPECT_FALSE(moves[6].Confirmed || moves[6].Settled);  // the undo looks at it
  EXPECT_EQ(LastRunToUndo(runs), &runs[0]);
  EXPECT_EQ(LastRunToUndo(ReadJournal(text.substr(0, text.rfind("A ")))), nullptr);
}

TEST(ReadJournal, AGroupAnEarlierVersionMovedBackIsNoMoveToUndo) {
  // A group of /1 and /3 whose third file was refused: moved back as moves of their own, the
  // newest first, which an undo would have made again the other way.
  const auto group = [](const std::string& id) {
    return Moved(id, "/1", "/2") + Moved(id, "/3", "/4") + Moved(id, "/4", "/3");
  };
  const std::string text =
      EncodeRunStart(Header(kA)) + group(kA) + Moved(kA, "/2", "/1") + Moved(kA, "/5", "/6");
  // A kill came as the group moved /2 back.
  const std::string killed = EncodeRunStart(Header(kB)) + group(kB) + EncodeMove(kB, "/2", "/1");

  std::vector<JournalRun> runs = ReadJournal(text);
  ASSERT_EQ(runs.size(), 1U);
  std::vector<bool> settled;
  for (const JournalMove& move : runs[0].Moves) {
    settled.push_back(move.Settled);
  }
  EXPECT_EQ(settled, (std::vector<bool>{true, true, true, true, false}));

  runs = ReadJournal(killed);
  ASSERT_EQ(runs.size(), 1U);
  settled.clear();
  for (const JournalMove& move : runs[0].Moves) {
    settled.push_back(move.Settled);
  }
  // Where /1 is now, the undo finds out: it never moves /2 back to /1 the other way.
  EXPECT_EQ(settled, (std::vector<bool>{false, true, true, true}));
}

TEST(ReadJournal, ARunWrittenAgainReadsTheSame) {
  JournalRun run{Header(kA, kUndoMovesRun),
                 {{"/a b", "/c\nd", true}, {"/e", "/f", false}, {"/g", "/h", false, true}},
                 {kB},
                 false};
  JournalMove across{"/i", "/j", true};
  across.Across = true;
  across.Identity = FileIdentity{7, -2, 999999999};
  run.Moves.push_back(across);
  const std::vector<JournalRun> read = ReadJournal(EncodeRun(run));
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(MovesOf(read[0]), MovesOf(run));
  EXPECT_FALSE(read[0].Moves[1].Gone);
  EXPECT_TRUE(read[0].Moves[2].Gone);
  EXPECT_TRUE(read[0].Moves[3].Across);
  EXPECT_EQ(read[0].Moves[3].Identity, across.Identity);
  EXPECT_EQ(read[0].Undid, run.Undid);
}

}  // namespace
}  // namespace velmora
