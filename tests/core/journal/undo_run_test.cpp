#include "core/journal/undo_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"

// The undo on real files in a temporary folder.

namespace velmora {
namespace {

using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

class RecordingUndo final : public UndoObserver {
 public:
  void MovedBack(const std::string& newPath, const std::string& oldPath) override {
    events.push_back(newPath + " -> " + oldPath);
  }
  void CopyRemoved(const std::string& copy, const std::string& source) override {
    events.push_back("removed " + copy + " of " + source);
  }
  void Kept(const std::string& newPath, const std::string& reason) override {
    events.push_back("kept " + newPath + ": " + reason);
  }
  std::vector<std::string> events;
};

TEST(UndoRun, MovesBackNewestFirstAndKeepsWhatCannotGoBack) {
  TempFolder folder;
  posix::PosixFileServices files;
  // The run moved a->A, b->B, c->C, d->D (and was stopped as it moved e->E, which never left
  // e); since then a's old name is taken by a new file and B has gone.
  MakeFile(folder / "A", 0, "a");
  MakeFile(folder / "a", 0, "new a");
  MakeFile(folder / "C", 0, "c");
  MakeFile(folder / "D", 0, "d");
  MakeFile(folder / "e", 0, "e");  // the move never happened
  JournalRun run;
  for (const char* name : {"a", "b", "c", "d"}) {
    const std::string upper(1, static_cast<char>(name[0] - 'a' + 'A'));
    run.Moves.push_back({folder / name, folder / upper, true});
  }
  run.Moves.push_back({folder / "e", folder / "E", false});
  RecordingUndo observer;

  const UndoSummary summary = UndoRun(run, files, &observer);

  EXPECT_EQ(summary.Outcomes, (std::vector<UndoOutcome>{
                                  UndoOutcome::Waiting, UndoOutcome::Gone, UndoOutcome::MovedBack,
                                  UndoOutcome::MovedBack, UndoOutcome::NeverMoved}));
  EXPECT_EQ(summary.Count(UndoOutcome::MovedBack), 2U);
  EXPECT_EQ(summary.Kept(), 2U);
  EXPECT_EQ(summary.Left(), 1U);
  // e never left its name: nothing to tell of it.
  EXPECT_EQ(observer.events, (std::vector<std::string>{
                                 folder / "D" + " -> " + folder / "d",
                                 folder / "C" + " -> " + folder / "c",
                                 "kept " + folder / "B" + ": No such file or directory",
                                 "kept " + folder / "A" + ": its old name " + folder / "a" +
                                     " is taken (File exists)",
                             }));
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"A", "a", "c", "d", "e"}));
  EXPECT_EQ(ReadFile(folder / "a"), "new a");
  EXPECT_EQ(ReadFile(folder / "A"), "a");
  EXPECT_EQ(ReadFile(folder / "d"), "d");
}

// The undo's own run, kept in memory: each record as appended, and whether the file it names
// was still where it was to move from when the record came, before the move.
class MemoryRegion final : public JournalRegion {
 public:
  explicit MemoryRegion(std::size_t records) : room_(records) {}
  bool Append(std::string_view record, std::string& whyNot) override {
    if (lines.size() == room_) {
      whyNot = "No space left on device";
      return false;
    }
    lines.emplace_back(record);
    const auto parsed = ParseRecord(record.substr(0, record.size() - 1));
    stillThere.push_back(parsed && testing::Exists(parsed->Fields[1]));
    return true;
  }
  void PatchLast(std::size_t offset, char byte) override { lines.back()[offset] = byte; }
  void DropLast() override {
    lines.pop_back();
    stillThere.pop_back();
  }
  void DropAll() override {
    lines.clear();
    stillThere.clear();
  }

  std::vector<std::string> lines;
  std::vector<bool> stillThere;

 private:
  std::size_t room_;
};

constexpr char kUndoId[] = "0123456789abcdef";

// "<letter> <from> <to>" of each record.
std::vector<std::string> RecordsIn(const MemoryRegion& region) {
  std::vector<std::string> records;
  for (const std::string& line : region.lines) {
    const auto parsed = ParseRecord(line.substr(0, line.size() - 1));
    records.push_back(parsed ? std::string(1, parsed->Letter) + " " + parsed->Fields[1] + " " +
                                   parsed->Fields[2]
                             : "bad: " + line);
  }
  return records;
}

TEST(UndoRun, RecordsEveryMoveBackBeforeItIsMadeAndPassesOverSettledOnes) {
  TempFolder folder;
  posix::PosixFileServices files;
  // The run moved a->A, b->B, c->C, d->D; an undo before put d back. Since then a's old name is
  // taken and B has gone.
  MakeFile(folder / "A", 0, "a");
  MakeFile(folder / "a", 0, "new a");
  MakeFile(folder / "C", 0, "c");
  MakeFile(folder / "d", 0, "d");
  JournalRun run;
  for (const char* name : {"a", "b", "c", "d"}) {
    const std::string upper(1, static_cast<char>(name[0] - 'a' + 'A'));
    run.Moves.push_back({folder / name, folder / upper, true});
  }
  run.Moves[3].Settled = true;
  MemoryRegion region(10);
  const UndoRecord record{region, kUndoId};
  RecordingUndo observer;

  const UndoSummary summary = UndoRun(run, files, &observer, &record);

  EXPECT_EQ(summary.Count(UndoOutcome::MovedBack), 1U);
  EXPECT_EQ(summary.Kept(), 2U);
  EXPECT_EQ(summary.Left(), 1U);  // a: B's file is gone, no later undo brings it back
  EXPECT_EQ(summary.Stopped, "");
  EXPECT_EQ(observer.events.size(), 3U);
  EXPECT_EQ(region.stillThere, (std::vector<bool>{true, false}));  // C was recorded before it moved
  // A refused move is taken back out, so that the next undo tries it again.
  EXPECT_EQ(RecordsIn(region),
            (std::vector<std::string>{"M " + folder / "C" + " " + folder / "c",
                                      "G " + folder / "B" + " " + folder / "b"}));
  for (const std::string& line : region.lines) {
    EXPECT_EQ(line.substr(2, 16), kUndoId);
  }
  EXPECT_EQ(UndoRecordBytes(run, kUndoId),
            EncodeMove(kUndoId, folder / "A", folder / "a").size() +
                EncodeMove(kUndoId, folder / "B", folder / "b").size() +
                EncodeMove(kUndoId, folder / "C", folder / "c").size());
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"A", "a", "c", "d"}));
}

TEST(UndoRun, RemovesOnlyACopyTheRunMadeAsItWasMade) {
  // Each case: what the run recorded of a move from a to b, and what stands at both names now.
  // A move to another file system (A, B) names its copy's size and stamp; the undo takes them
  // for the copy's only where a is the source it was made of, byte for byte.
  struct Case {
    const char* Name;
    char Record;        // as the run left it
    const char* AtOld;  // nullptr: nothing
    const char* AtNew;
    std::int64_t NewStampLater;  // seconds after the stamp the copy took
    UndoOutcome Outcome;
  };
  const Case cases[] = {
      {"source kept beside its copy", kAcrossMadeLetter, "photo", "photo", 0,
       UndoOutcome::CopyRemoved},
      {"killed with its copy in place", kAcrossIntendedLetter, "photo", "photo", 0,
       UndoOutcome::CopyRemoved},
      {"a move that never came", kAcrossIntendedLetter, "photo", nullptr, 0,
       UndoOutcome::NeverMoved},
      {"another file at the old name", kAcrossMadeLetter, "other", "photo", 0,
       UndoOutcome::Waiting},
      {"a copy written since", kAcrossMadeLetter, "photo", "photo", 1, UndoOutcome::Waiting},
      // A rename on one file system made no copy: a copy made back by hand is no copy of the
      // run's, and the renamed file keeps its links and attributes.
      {"renamed, and copied back by hand", kMovedLetter, "photo", "photo", 0, UndoOutcome::Waiting},
      {"a rename that never came", kIntendedLetter, "photo", nullptr, 0, UndoOutcome::NeverMoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    posix::PosixFileServices files;
    if (c.AtOld != nullptr) {
      MakeFile(folder / "a", 1704445387, c.AtOld);
    }
    JournalMove move{folder / "a", folder / "b",
                     c.Record == kAcrossMadeLetter || c.Record == kMovedLetter};
    move.Across = c.Record == kAcrossMadeLetter || c.Record == kAcrossIntendedLetter;
    move.Identity = FileIdentity{5, 1704445387, 0};  // "photo", as the copy took it
    if (c.AtNew != nullptr) {
      MakeFile(folder / "b", 1704445387 + c.NewStampLater, c.AtNew);
    }
    JournalRun run;
    run.Moves.push_back(move);
    MemoryRegion region(10);
    const UndoRecord record{region, kUndoId};
    RecordingUndo observer;

    const UndoSummary summary = UndoRun(run, files, &observer, &record);

    EXPECT_EQ(summary.Outcomes, std::vector<UndoOutcome>{c.Outcome});
    const bool back = c.Outcome == UndoOutcome::CopyRemoved || c.Outcome == UndoOutcome::NeverMoved;
    const std::vector<std::string> left =
        back ? std::vector<std::string>{"a"} : std::vector<std::string>{"a", "b"};
    EXPECT_EQ(NamesIn(folder.Path()), left);
    if (c.AtOld != nullptr) {
      EXPECT_EQ(ReadFile(folder / "a"), c.AtOld);
    }
    switch (c.Outcome) {
      case UndoOutcome::CopyRemoved:
        EXPECT_EQ(observer.events,
                  std::vector<std::string>{"removed " + folder / "b" + " of " + folder / "a"});
        EXPECT_EQ(RecordsIn(region),
                  std::vector<std::string>{"M " + folder / "b" + " " + folder / "a"});
        break;
      case UndoOutcome::NeverMoved:  // settled, and nothing to tell
        EXPECT_TRUE(observer.events.empty()) << observer.events.front();
        EXPECT_EQ(RecordsIn(region),
                  std::vector<std::string>{"G " + folder / "b" + " " + folder / "a"});
        break;
      default:  // kept, and tried again by the next undo
        ASSERT_EQ(observer.events.size(), 1U);
        EXPECT_EQ(observer.events[0].substr(0, observer.events[0].find(" (")),
                  "kept " + folder / "b" + ": its old name " + folder / "a" + " is taken");
        EXPECT_TRUE(region.lines.empty());
        break;
    }
  }
}

TEST(UndoRun, MakesNoMoveTheJournalCannotRecord) {
  TempFolder folder;
  posix::PosixFileServices files;
  JournalRun run;
  for (const char* name : {"a", "b", "c"}) {
    MakeFile(folder / (std::string(name) + ".new"), 0, name);
    run.Moves.push_back({folder / name, folder / (std::string(name) + ".new"), true});
  }
  MemoryRegion region(1);
  const UndoRecord record{region, kUndoId};

  const UndoSummary summary = UndoRun(run, files, nullptr, &record);

  EXPECT_EQ(summary.Count(UndoOutcome::MovedBack), 1U);
  EXPECT_EQ(summary.Count(UndoOutcome::NotReached), 2U);
  EXPECT_EQ(summary.Stopped, "No space left on device");
  EXPECT_TRUE(summary.StoppedByJournal);
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.new", "b.new", "c"}));
}

}  // namespace
}  // namespace velmora
