/*
 * Tests moves between two file systems, from the memory folder to the disk folder and back,
 * through the POSIX file services with moves across file systems switched on. A move first copies
 * the file to its target and reports the move as pending, with the source left in place. Moves
 * made between the start of a group and EndGroup form one group. SettleMoves then removes every
 * source in a group, or, if any source cannot leave, removes every copy and keeps all the sources.
 * A move outside any group is settled alone, and its trouble is reported as a notice.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"
#include "platform/posix/two_file_systems.h"

// Moves to another file system through the Linux file services, on real files from tmpfs to the
// disk and back: a move is pending from its copy on, and a group's sources leave together once
// the round is settled, or none does and every copy goes again.

namespace velmora {
namespace {

using testing::ContentOf;
using testing::Exists;
using testing::NamesIn;
using testing::WriteFile;

// What the services tell before each copy across, as the journal takes it.
class RecordingRecorder final : public MoveAcrossRecorder {
 public:
  // Records each call as "existing -> target size", so a test can compare both the order and the
  // sizes reported before the copies.
  void CopyBegins(const std::string& existing, const std::string& target,
                  const FileIdentity& identity) override {
    // For "photo" the size is 5, which gives ".../a.jpg -> .../a.jpg 5".
    told.push_back(existing + " -> " + target + " " + std::to_string(identity.Size));
  }
  std::vector<std::string> told;
};

// The base fixture supplies the Memory() and Disk() folders, which lie on different file systems.
class MovesAcross : public testing::AcrossFileSystems {
 protected:
  void SetUp() override {
    AcrossFileSystems::SetUp();
    // This must run before any Move. Without it, the services refuse a move to another file system
    // with "Invalid cross-device link", as PosixFiles.MoveToAnotherFileSystemIsRefused shows.
    files.MoveAcrossFileSystems();
    // Notices are kept as text and the flag is ignored. Tests where nothing should go wrong expect
    // this list to stay empty.
    files.TellNotices([this](const std::string& text, bool) { notices.push_back(text); });
  }

  // Moves each name from one folder to the other, as one group; all pending.
  void MoveGroup(const testing::TempFolder& from, const testing::TempFolder& to,
                 const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const MoveOutcome outcome = files.Move(from / name, to / name);
      // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
      // after a failure here.
      ASSERT_TRUE(outcome.Moved) << name << ": " << outcome.WhyNot;
      EXPECT_TRUE(outcome.Pending) << name;
    }
    // A group holding pending moves is expected to return true. The take-back test expects false
    // once its only move has been taken back.
    EXPECT_TRUE(files.EndGroup());
  }

  posix::PosixFileServices files;
  std::vector<std::string> notices;
};

TEST_F(MovesAcross, AGroupsSourcesLeaveTogetherOnceItsRoundIsSettled) {
  WriteFile(Memory() / "a.jpg", "photo");
  WriteFile(Memory() / "a.xmp", "edits");
  RecordingRecorder recorder;
  // The services keep only a pointer to the recorder, so the recorder has to live on the stack for
  // the whole test.
  files.RecordMovesAcrossWith(&recorder);

  MoveGroup(Memory(), Disk(), {"a.jpg", "a.xmp"});

  // One entry per copy, in the order of the moves. "photo" and "edits" are 5 bytes each.
  EXPECT_EQ(recorder.told, (std::vector<std::string>{
                               Memory() / "a.jpg -> " + Disk() / "a.jpg 5",
                               Memory() / "a.xmp -> " + Disk() / "a.xmp 5",
                           }));
  // After the copies, both sources are still in their folder.
  EXPECT_EQ(NamesIn(Memory().Path()), (std::vector<std::string>{"a.jpg", "a.xmp"}));
  // With false, only a round that is due gets settled, and by this test's message a round of two
  // moves is not. Passing true settles it anyway.
  EXPECT_TRUE(files.SettleMoves(false).Groups.empty()) << "a round of two is not due";

  const Settlement settled = files.SettleMoves(true);

  ASSERT_EQ(settled.Groups.size(), 1U);
  ASSERT_EQ(settled.Groups[0].Moves.size(), 2U);
  for (const SettledMove& move : settled.Groups[0].Moves) {
    EXPECT_TRUE(move.Left) << move.Existing << ": " << move.WhyNot;
  }
  // An empty Stop means nothing ended the round early.
  EXPECT_EQ(settled.Stop, "");
  EXPECT_TRUE(NamesIn(Memory().Path()).empty());
  EXPECT_EQ(ContentOf(Disk() / "a.jpg"), "photo");
  EXPECT_EQ(ContentOf(Disk() / "a.xmp"), "edits");
  EXPECT_TRUE(notices.empty());
}

TEST_F(MovesAcross, AGroupWithASourceChangedSinceItsCopyIsTakenBackWhole) {
  WriteFile(Memory() / "a.jpg", "photo");
  WriteFile(Memory() / "a.xmp", "edits");
  MoveGroup(Memory(), Disk(), {"a.jpg", "a.xmp"});
  // Appending after the copy makes the source differ from its copy, so settling must refuse to let
  // it leave.
  std::ofstream(Memory() / "a.xmp", std::ios::app) << " and more";

  const Settlement settled = files.SettleMoves(true);

  ASSERT_EQ(settled.Groups.size(), 1U);
  const std::vector<SettledMove>& moves = settled.Groups[0].Moves;
  ASSERT_EQ(moves.size(), 2U);
  // Because one source changed, neither source leaves.
  EXPECT_FALSE(moves[0].Left || moves[1].Left);
  EXPECT_EQ(moves[0].WhyNot, "");  // it could have left; it stays with its group
  EXPECT_EQ(moves[1].WhyNot, "the file changed since it was copied");
  // Both copies on the disk are removed, including the copy of the file that could have left.
  EXPECT_TRUE(moves[0].CopyRemoved && moves[1].CopyRemoved);
  // Every source under its own name, none aside; no copy left.
  EXPECT_EQ(NamesIn(Memory().Path()), (std::vector<std::string>{"a.jpg", "a.xmp"}));
  EXPECT_EQ(ContentOf(Memory() / "a.xmp"), "edits and more");
  EXPECT_TRUE(NamesIn(Disk().Path()).empty());
}

TEST_F(MovesAcross, AGroupWithASourceThatCannotLeaveIsTakenBackWhole) {
  WriteFile(Disk() / "IMG.HEIC", "picture");
  WriteFile(Disk() / "IMG.MOV", "video");
  WriteFile(Disk() / "IMG.AAE", "edits");
  // While this object lives, IMG.MOV is immutable, so its removal as a source fails with
  // "Operation not permitted".
  const testing::ImmutableFile immutable(Disk() / "IMG.MOV");
  // The test is skipped when the flag could not be set.
  if (!immutable.Made()) {
    GTEST_SKIP() << "no file can be made immutable in " << Disk().Path();
  }
  MoveGroup(Disk(), Memory(), {"IMG.HEIC", "IMG.MOV", "IMG.AAE"});

  const Settlement settled = files.SettleMoves(true);

  ASSERT_EQ(settled.Groups.size(), 1U);
  const std::vector<SettledMove>& moves = settled.Groups[0].Moves;
  ASSERT_EQ(moves.size(), 3U);
  EXPECT_EQ(moves[1].WhyNot, "Operation not permitted");
  for (const SettledMove& move : moves) {
    EXPECT_FALSE(move.Left) << move.Existing;
    EXPECT_TRUE(move.CopyRemoved) << move.Existing;
  }
  // NamesIn lists names sorted, not in move order, and all three sources are still there.
  EXPECT_EQ(NamesIn(Disk().Path()), (std::vector<std::string>{"IMG.AAE", "IMG.HEIC", "IMG.MOV"}));
  EXPECT_TRUE(NamesIn(Memory().Path()).empty());
}

TEST_F(MovesAcross, ALoneMoveWhoseSourceCannotLeaveStaysBesideItsCopy) {
  // An undo's moves back belong to no group: each leaves on its own.
  WriteFile(Memory() / "a.jpg", "photo");
  // No EndGroup follows this move, so it belongs to no group.
  ASSERT_TRUE(files.Move(Memory() / "a.jpg", Disk() / "a.jpg").Pending);
  std::ofstream(Memory() / "a.jpg", std::ios::app) << " changed";

  const Settlement settled = files.SettleMoves(true);

  // A lone move does not appear among the groups; its refusal arrives only as a notice.
  EXPECT_TRUE(settled.Groups.empty());
  // The notice names the source, its copy and the reason in parentheses.
  EXPECT_EQ(notices, (std::vector<std::string>{"kept " + Memory() / "a.jpg" + " beside its copy " +
                                               Disk() / "a.jpg" +
                                               " (the file changed since it was copied)"}));
  // Both files stay: the changed source, and the copy holding the original bytes.
  EXPECT_EQ(ContentOf(Memory() / "a.jpg"), "photo changed");
  EXPECT_EQ(ContentOf(Disk() / "a.jpg"), "photo");
}

TEST_F(MovesAcross, APendingMoveTakenBackLosesItsCopyAndKeepsItsSource) {
  WriteFile(Memory() / "a.jpg", "photo");
  ASSERT_TRUE(files.Move(Memory() / "a.jpg", Disk() / "a.jpg").Pending);

  // Taking back from the target to the source removes the copy of a pending move.
  EXPECT_TRUE(files.TakeBack(Disk() / "a.jpg", Memory() / "a.jpg").Moved);
  // Once the take-back is done, nothing is left pending for the group.
  EXPECT_FALSE(files.EndGroup());

  EXPECT_TRUE(files.SettleMoves(true).Groups.empty());
  EXPECT_EQ(ContentOf(Memory() / "a.jpg"), "photo");
  EXPECT_TRUE(NamesIn(Disk().Path()).empty());
}

TEST_F(MovesAcross, ASymbolicLinkIsMadeAnewAsALinkAndMovesBack) {
  // The link's text is only a string, and the link is never followed.
  const std::string text = Memory() / "elsewhere/photo.jpg";  // need not lead anywhere
  ASSERT_EQ(::symlink(text.c_str(), (Memory() / "l.jpg").c_str()), 0);
  RecordingRecorder recorder;
  files.RecordMovesAcrossWith(&recorder);

  MoveGroup(Memory(), Disk(), {"l.jpg"});
  const Settlement there = files.SettleMoves(true);

  ASSERT_EQ(there.Groups.size(), 1U);
  EXPECT_TRUE(there.Groups[0].Moves.at(0).Left) << there.Groups[0].Moves.at(0).WhyNot;
  // For a link, the size reported is the length of its text, not of any file it leads to.
  EXPECT_EQ(recorder.told, std::vector<std::string>{Memory() / "l.jpg -> " + Disk() / "l.jpg " +
                                                    std::to_string(text.size())});
  EXPECT_FALSE(Exists(Memory() / "l.jpg"));
  // On the disk, the link is made again as a link with the same text.
  EXPECT_EQ(std::filesystem::read_symlink(Disk() / "l.jpg").string(), text);

  // The move back is a lone move. It settles with no group and no notice.
  ASSERT_TRUE(files.Move(Disk() / "l.jpg", Memory() / "l.jpg").Pending);
  EXPECT_TRUE(files.SettleMoves(true).Groups.empty());
  EXPECT_TRUE(notices.empty()) << notices.front();
  EXPECT_TRUE(NamesIn(Disk().Path()).empty());
  EXPECT_EQ(std::filesystem::read_symlink(Memory() / "l.jpg").string(), text);
}

}  // namespace
}  // namespace velmora
