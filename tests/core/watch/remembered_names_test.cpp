#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal/journal_reader.h"
#include "core/journal/journal_record.h"
#include "core/watch/followed_names.h"
#include "core/watch/own_moves.h"
#include "core/watch/undone_files.h"

// What the watch remembers of its batches, and for how long: its own new names, the stems a late
// companion follows, the files an undo put back. Nothing is held past its use.

namespace velmora::watch {
namespace {

using namespace std::chrono_literals;

TEST(OwnMoves, ABatchsNamesAreHeldUntilTheirTimeAndTheNewestOnesUntilTheNextBatch) {
  OwnMoves own;
  own.Add("in/20240105090307.jpg");
  own.Add("in/20240105090308.jpg");
  // Not before the batch is over: no event is read while it runs.
  EXPECT_FALSE(own.Holds("in/20240105090307.jpg", Moment(1s)));
  own.Seal(Moment(10s));
  EXPECT_TRUE(own.Holds("in/20240105090307.jpg", Moment(9s)));
  EXPECT_TRUE(own.Holds("in/20240105090308.jpg", Moment(9s)));
  EXPECT_FALSE(own.Holds("in/IMG_0001.jpg", Moment(9s)));
  EXPECT_FALSE(own.Holds("in/20240105090307", Moment(9s)));
  // The newest batch's are held until the next batch, for a listing after an overflow.
  EXPECT_TRUE(own.Holds("in/20240105090307.jpg", Moment(60s)));
  own.Add("in/20240105090309.jpg");
  own.Seal(Moment(20s));
  own.Forget(Moment(10s));
  EXPECT_FALSE(own.Holds("in/20240105090308.jpg", Moment(11s)));
  EXPECT_TRUE(own.Holds("in/20240105090309.jpg", Moment(11s)));
  own.Forget(Moment(20s));
  EXPECT_TRUE(own.Holds("in/20240105090309.jpg", Moment(60s)));
  EXPECT_FALSE(own.Empty());
}

TEST(FollowedNames, ACompanionOfAnotherSuffixFollowsItsStemAndOneOfTheSameSuffixDoesNot) {
  FollowedNames followed;
  // A batch renamed a Live Photo's picture and its edits, as the watch records each rename.
  followed.Record("in/IMG_0001", ".HEIC", "in/20240601123456");
  followed.Record("in/IMG_0001.HEIC", "", "in/20240601123456.HEIC");
  followed.Record("in/IMG_0001", ".AAE", "in/20240601123456");
  followed.Record("in/IMG_0001.AAE", "", "in/20240601123456.AAE");
  EXPECT_EQ(followed.FollowOf("in/IMG_0001", ".MOV"), "") << "before its batch is over";
  followed.Seal(Moment(1s));
  struct Case {
    const char* Stem;
    const char* Suffix;
    const char* Follows;  // empty: it is a file of its own
  };
  const Case cases[] = {
      {"in/IMG_0001", ".MOV", "in/20240601123456"},            // the video, landed late
      {"in/IMG_0001", ".xmp", "in/20240601123456"},            // a sidecar by the stem
      {"in/IMG_0001.HEIC", ".xmp", "in/20240601123456.HEIC"},  // a sidecar by the whole name
      {"in/IMG_0001", ".HEIC", ""},  // a second photo under the camera's old name
      {"in/IMG_0001", ".AAE", ""},
      {"in/IMG_0002", ".MOV", ""},
      {"other/IMG_0001", ".MOV", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(followed.FollowOf(c.Stem, c.Suffix), c.Follows) << c.Stem << c.Suffix;
  }
  // The stem taken again by a later photo is the later one's, with its own suffixes.
  followed.Record("in/IMG_0001", ".HEIC", "in/20240701000000");
  followed.Seal(Moment(5s));
  EXPECT_EQ(followed.FollowOf("in/IMG_0001", ".AAE"), "in/20240701000000");
  EXPECT_EQ(followed.FollowOf("in/IMG_0001.HEIC", ".xmp"), "in/20240601123456.HEIC");
  followed.Forget(Moment(5s));
  EXPECT_EQ(followed.FollowOf("in/IMG_0001.HEIC", ".xmp"), "");
  EXPECT_EQ(followed.FollowOf("in/IMG_0001", ".MOV"), "in/20240701000000");
  followed.Forget(Moment(6s));
  EXPECT_EQ(followed.FollowOf("in/IMG_0001", ".MOV"), "");
}

// A journal's text: a run of the watch's, and an undo of it that put one file back and found
// the other gone.
std::string RunAndUndo(const std::string& undoId) {
  const RunHeader run{"00000000000000a1", kRenameRun, "2024-06-01T12:00:00Z", "42", "/home/me"};
  const RunHeader undo{undoId, kUndoMovesRun, "2024-06-01T12:01:00Z", "43", "/home/me"};
  std::string moved = EncodeMove(run.Id, "/in/IMG_1.jpg", "/in/20240601.jpg");
  moved[0] = kMovedLetter;
  std::string back = EncodeMove(undo.Id, "/in/20240601.jpg", "/in/IMG_1.jpg");
  back[0] = kMovedLetter;
  std::string gone = EncodeMove(undo.Id, "/in/20240602.jpg", "/in/IMG_2.jpg");
  gone[0] = kGoneLetter;
  return EncodeRunStart(run) + moved + EncodeMove(run.Id, "/in/IMG_2.jpg", "/in/20240602.jpg") +
         EncodeRunStart(undo) + EncodeUndone(undo.Id, run.Id) + back + gone;
}

FileLook Look(std::uint64_t inode, std::int64_t changed) {
  FileLook look;
  look.What = FileLook::Kind::File;
  look.Inode = inode;
  look.Changed = WallTime(changed);
  return look;
}

TEST(UndoneFiles, AFilePutBackStaysPutUntilItChangesAndUndosBeforeTheWatchCountForNothing) {
  const auto never = [](const JournalRun&) { return false; };
  UndoneFiles undone;
  undone.KnowAll(ReadJournal(RunAndUndo("00000000000000b1")));
  EXPECT_TRUE(undone.Learn(ReadJournal(RunAndUndo("00000000000000b1")), never).PutBack.empty());

  const UndoneFiles::Learnt learnt =
      undone.Learn(ReadJournal(RunAndUndo("00000000000000b2")), never);
  EXPECT_EQ(learnt.PutBack, std::vector<std::string>{"/in/IMG_1.jpg"});
  EXPECT_FALSE(learnt.StillWriting);
  undone.StaysPut("/in/IMG_1.jpg", Look(5, 100));
  EXPECT_TRUE(undone.Stays("/in/IMG_1.jpg", Look(5, 100)));
  EXPECT_TRUE(undone.Stays("/in/IMG_1.jpg", Look(5, 100)));
  EXPECT_FALSE(undone.Stays("/in/IMG_2.jpg", Look(6, 100)));
  // Written to since: taken, and forgotten.
  EXPECT_FALSE(undone.Stays("/in/IMG_1.jpg", Look(5, 200)));
  EXPECT_FALSE(undone.Stays("/in/IMG_1.jpg", Look(5, 100)));
  EXPECT_TRUE(undone.Empty());
  // Learnt once.
  EXPECT_TRUE(undone.Learn(ReadJournal(RunAndUndo("00000000000000b2")), never).PutBack.empty());
}

TEST(UndoneFiles, AnUndoStillAtWorkIsLearntAgainWithItsLaterMoves) {
  UndoneFiles undone;
  const std::vector<JournalRun> runs = ReadJournal(RunAndUndo("00000000000000b3"));
  const UndoneFiles::Learnt atWork = undone.Learn(runs, [](const JournalRun&) { return true; });
  EXPECT_TRUE(atWork.StillWriting);
  EXPECT_EQ(atWork.PutBack, std::vector<std::string>{"/in/IMG_1.jpg"});
  const UndoneFiles::Learnt done = undone.Learn(runs, [](const JournalRun&) { return false; });
  EXPECT_FALSE(done.StillWriting);
  EXPECT_EQ(done.PutBack, std::vector<std::string>{"/in/IMG_1.jpg"});
  EXPECT_TRUE(undone.Learn(runs, [](const JournalRun&) { return false; }).PutBack.empty());
}

}  // namespace
}  // namespace velmora::watch
