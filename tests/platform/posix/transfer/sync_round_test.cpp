/*
 * Tests posix::SyncRound, which gathers copies made by posix::CopyNoReplace, makes them durable on
 * Flush and only then removes the sources of moves, returning one Removal per move with its tag,
 * group and reason. A move is added with its copy outcome, source path and tag; plain copies are
 * synced without any removal. EndGroup closes a group whose sources leave together or stay
 * together, and Due reports that a file or byte limit has been reached. Sources are written on
 * tmpfs and copied to the disk folder of AcrossFileSystems. Cases cover removal only after Flush,
 * sources changed after their copy, groups, refused copies, limits, the lifetime of the source
 * folder, and copies alone.
 */
#include "platform/posix/transfer/sync_round.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>  // rename
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/posix/test_files.h"
#include "platform/posix/transfer/file_copy.h"
#include "platform/posix/two_file_systems.h"

// Moves across file systems as the batch makes them: copy, sync in rounds, then remove the
// sources, on real files from tmpfs to the disk.

namespace velmora {
namespace {

using posix::SyncRound;
using testing::ContentOf;
using testing::Exists;
using testing::FolderAt;
using testing::VariedBytes;
using testing::WriteFile;

class Round : public testing::AcrossFileSystems {
 protected:
  // Copies name from the tmpfs folder to the disk folder and hands the copy to round as a move.
  void CopyInto(SyncRound& round, const std::string& name, std::size_t tag,
                const FolderAt* sourceFolder = nullptr) {
    // A fatal ASSERT here returns only from this helper, not from the calling test. sourceFolder
    // defaults to MemoryAt(); passing another FolderAt lets a test control how long that handle
    // lives.
    posix::CopyOutcome copy =
        posix::CopyNoReplace(MemoryAt() / name.c_str(), DiskAt() / name.c_str());
    ASSERT_TRUE(copy.Result.Moved) << name << ": " << copy.Result.WhyNot;
    std::string whyNot;
    const FolderAt& folder = sourceFolder != nullptr ? *sourceFolder : MemoryAt();
    ASSERT_TRUE(round.AddMove(std::move(copy), folder / name.c_str(), tag, whyNot)) << whyNot;
  }
};

TEST_F(Round, SourcesGoOnlyOnceTheRoundIsFlushed) {
  SyncRound round;
  std::vector<std::string> names;
  // Three 300,000-byte sources with different seeds, tagged 10, 11 and 12.
  for (std::size_t i = 0; i < 3; ++i) {
    names.push_back("photo-" + std::to_string(i) + ".jpg");
    WriteFile(Memory() / names.back(), VariedBytes(300000, static_cast<std::uint32_t>(i)));
    CopyInto(round, names.back(), 10 + i);
  }
  // AddMove removes nothing, so source and copy both exist until Flush.
  for (const std::string& name : names) {
    EXPECT_TRUE(Exists(Memory() / name)) << name;
    EXPECT_TRUE(Exists(Disk() / name)) << name;
  }
  // These three files reach neither default limit, so the round is not yet due.
  EXPECT_FALSE(round.Due());
  EXPECT_FALSE(round.Empty());

  const SyncRound::Result result = round.Flush();

  EXPECT_TRUE(result.Durable) << result.WhyNot;
  ASSERT_EQ(result.Removals.size(), 3u);
  // Removals come back in the order the moves were added, which the tags 10 to 12 confirm.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(result.Removals[i].Tag, 10 + i);
    EXPECT_TRUE(result.Removals[i].Removed) << result.Removals[i].WhyNot;
    EXPECT_FALSE(Exists(Memory() / names[i])) << names[i];
    EXPECT_TRUE(ContentOf(Disk() / names[i]) == VariedBytes(300000, static_cast<std::uint32_t>(i)));
  }
  // Flush leaves the round empty, so a second Flush has nothing to remove.
  EXPECT_TRUE(round.Empty());
  EXPECT_TRUE(round.Flush().Removals.empty());
}

struct Change {
  const char* Name;
  // Make alters the source after its copy; NeedsUserAttributes marks a change that needs user.*
  // attributes on tmpfs.
  std::function<void(const std::string&)> Make;
  const char* Reason;
  bool NeedsUserAttributes = false;
};

TEST_F(Round, SourceThatChangedSinceItsCopyStays) {
  const Change changes[] = {
      {"appended to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; },
       "the file changed since it was copied"},
      {"rewritten in place, same size",
       [](const std::string& path) {
         // Overwrites the first byte with "X", so size stays at 7 and only the content differs.
         const posix::UniqueDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
         ASSERT_EQ(::pwrite(file.Get(), "X", 1, 0), 1);
       },
       "the file changed since it was copied"},
      {"last-write stamp set back",
       [](const std::string& path) {
         // Writes back the same access and modification times just read; the expected reason shows
         // the round still counts this as a change.
         const struct statx before = testing::StatxOf(path);
         ASSERT_TRUE(testing::SetStamps(path, before.stx_atime.tv_sec, before.stx_mtime.tv_sec,
                                        before.stx_atime.tv_nsec, before.stx_mtime.tv_nsec));
       },
       "the file changed since it was copied"},
      {"mode changed", [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0400), 0); },
       "the file changed since it was copied"},
      {"tagged",
       [](const std::string& path) {
         ASSERT_EQ(::setxattr(path.c_str(), "user.xdg.tags", "new", 3, 0), 0);
       },
       "the file changed since it was copied", true},
      {"replaced by another file",
       [](const std::string& path) {
         // rename swaps a different inode with other content in under the source's name.
         WriteFile(path + ".new", "another");
         ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
       },
       "the file changed since it was copied"},
      {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); },
       "No such file or directory"},
  };
  // When tmpfs cannot keep user attributes, the tagged case is neither applied nor checked.
  const bool attributes = testing::KeepsUserAttributes(Memory().Path());
  SyncRound round;
  // Tag 0 is an untouched control whose source must still be removed.
  WriteFile(Memory() / "unchanged", "content");
  CopyInto(round, "unchanged", 0);
  std::size_t tag = 1;
  for (const Change& change : changes) {
    const std::string name = "changed-" + std::to_string(tag);
    WriteFile(Memory() / name, "content");
    CopyInto(round, name, tag++);
    if (!change.NeedsUserAttributes || attributes) {
      change.Make(Memory() / name);
    }
  }

  const SyncRound::Result result = round.Flush();

  ASSERT_TRUE(result.Durable) << result.WhyNot;
  // A skipped change still added its move, so there is always one removal per move: the control
  // first, then the changes in order.
  ASSERT_EQ(result.Removals.size(), 1 + std::size(changes));
  EXPECT_TRUE(result.Removals[0].Removed) << result.Removals[0].WhyNot;
  EXPECT_FALSE(Exists(Memory() / "unchanged"));
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const Change& change = changes[i];
    if (change.NeedsUserAttributes && !attributes) {
      continue;
    }
    const SyncRound::Removal& removal = result.Removals[i + 1];
    EXPECT_EQ(removal.Tag, i + 1) << change.Name;
    EXPECT_FALSE(removal.Removed) << change.Name;
    EXPECT_EQ(removal.WhyNot, change.Reason) << change.Name;
    // Every changed source except the unlinked one must still be in place.
    if (removal.WhyNot != "No such file or directory") {
      EXPECT_TRUE(Exists(Memory() / ("changed-" + std::to_string(i + 1)))) << change.Name;
    }
  }
}

TEST_F(Round, AGroupsSourcesLeaveTogetherOrStayTogether) {
  SyncRound round;
  for (const char* name : {"a", "b", "c", "d"}) {
    WriteFile(Memory() / name, name);
  }
  // A killed run's source aside under b's hidden name: b is removed under its own name.
  WriteFile(Memory() / posix::LeavingNameFor("b"), "a killed run's");
  CopyInto(round, "a", 0);
  CopyInto(round, "b", 1);
  // Closes a and b as one group; the next call closes c and d.
  ASSERT_TRUE(round.EndGroup());
  CopyInto(round, "c", 2);
  CopyInto(round, "d", 3);
  ASSERT_TRUE(round.EndGroup());
  // No move was added since the last EndGroup, so there is no group to close.
  EXPECT_FALSE(round.EndGroup());
  // Removing d fails its group: c stays although c itself is unchanged, so its WhyNot is empty
  // while d's names the missing file.
  ASSERT_EQ(::unlink((Memory() / "d").c_str()), 0);

  const SyncRound::Result result = round.Flush();

  ASSERT_TRUE(result.Durable) << result.WhyNot;
  ASSERT_EQ(result.Removals.size(), 4U);
  EXPECT_TRUE(result.Removals[0].Removed && result.Removals[1].Removed);
  EXPECT_EQ(result.Removals[0].Group, result.Removals[1].Group);
  EXPECT_NE(result.Removals[1].Group, result.Removals[2].Group);
  EXPECT_FALSE(result.Removals[2].Removed || result.Removals[3].Removed);
  EXPECT_EQ(result.Removals[2].WhyNot, "");
  EXPECT_EQ(result.Removals[3].WhyNot, "No such file or directory");
  // c is back under its name; nothing of this round stands aside.
  EXPECT_EQ(testing::NamesIn(Memory().Path()),
            (std::vector<std::string>{".b.velmora-leaving", "c"}));
  // c must return with its content intact.
  EXPECT_EQ(ContentOf(Memory() / "c"), "c");
}

TEST_F(Round, RefusedCopyLeavesItsSource) {
  SyncRound round;
  WriteFile(Memory() / "photo", "photo");
  WriteFile(Disk() / "photo", "taken");
  posix::CopyOutcome refused = posix::CopyNoReplace(MemoryAt() / "photo", DiskAt() / "photo");
  // The disk already holds "photo", so the no-replace copy is refused.
  ASSERT_TRUE(refused.Result.TargetExists);
  std::string whyNot;

  // AddMove rejects an outcome that copied nothing, keeps the round empty and leaves both files as
  // they were.
  EXPECT_FALSE(round.AddMove(std::move(refused), MemoryAt() / "photo", 0, whyNot));

  EXPECT_EQ(whyNot, "the file was not copied");
  EXPECT_TRUE(round.Empty());
  EXPECT_TRUE(round.Flush().Removals.empty());
  EXPECT_EQ(ContentOf(Memory() / "photo"), "photo");
  EXPECT_EQ(ContentOf(Disk() / "photo"), "taken");
}

TEST_F(Round, IsDueAtItsLimits) {
  // Limits takes a file count, then a byte count: here two files trigger Due well before 1 MiB.
  SyncRound byFiles(SyncRound::Limits{2, 1 << 20});
  WriteFile(Memory() / "a", "a");
  WriteFile(Memory() / "b", "b");
  CopyInto(byFiles, "a", 0);
  EXPECT_FALSE(byFiles.Due());
  CopyInto(byFiles, "b", 1);
  EXPECT_TRUE(byFiles.Due());
  // Flush also resets Due.
  EXPECT_TRUE(byFiles.Flush().Durable);
  EXPECT_FALSE(byFiles.Due());
  EXPECT_TRUE(byFiles.Empty());

  // 64 files are never reached, but 5 + 1,048,576 bytes passes the 1 MiB limit, so the byte count
  // alone makes the round due.
  SyncRound byBytes(SyncRound::Limits{64, 1 << 20});
  WriteFile(Memory() / "small", "small");
  WriteFile(Memory() / "large", VariedBytes(1 << 20));
  CopyInto(byBytes, "small", 0);
  EXPECT_FALSE(byBytes.Due());
  CopyInto(byBytes, "large", 1);
  EXPECT_TRUE(byBytes.Due());
}

TEST_F(Round, SourceFolderMayBeLetGoBeforeTheFlush) {
  SyncRound round;
  WriteFile(Memory() / "held", "held");
  WriteFile(Memory() / "by-path", "by path");
  {
    const FolderAt batchFolder(Memory().Path());  // the batch lets go of it before the flush
    // The FolderAt is destroyed at the end of this block, before Flush, yet "held" must still be
    // removed.
    CopyInto(round, "held", 0, &batchFolder);
  }
  posix::CopyOutcome copy = posix::CopyNoReplace(MemoryAt() / "by-path", DiskAt() / "by-path");
  ASSERT_TRUE(copy.Result.Moved) << copy.Result.WhyNot;
  const std::string path = Memory() / "by-path";
  std::string whyNot;
  // This source is given as a plain path relative to AT_FDCWD instead of a folder handle.
  ASSERT_TRUE(round.AddMove(std::move(copy), posix::PathAt{AT_FDCWD, path.c_str()}, 1, whyNot))
      << whyNot;

  const SyncRound::Result result = round.Flush();

  ASSERT_TRUE(result.Durable) << result.WhyNot;
  ASSERT_EQ(result.Removals.size(), 2u);
  EXPECT_TRUE(result.Removals[0].Removed) << result.Removals[0].WhyNot;
  EXPECT_TRUE(result.Removals[1].Removed) << result.Removals[1].WhyNot;
  EXPECT_FALSE(Exists(Memory() / "held"));
  EXPECT_FALSE(Exists(path));
}

TEST_F(Round, CopiesAloneAreSyncedAndEverySourceStays) {
  SyncRound round;
  WriteFile(Memory() / "to-disk", "to disk");
  WriteFile(Disk() / "to-memory", "to memory");
  posix::CopyOutcome toDisk = posix::CopyNoReplace(MemoryAt() / "to-disk", DiskAt() / "copied");
  posix::CopyOutcome toMemory = posix::CopyNoReplace(DiskAt() / "to-memory", MemoryAt() / "copied");
  ASSERT_TRUE(toDisk.Result.Moved) << toDisk.Result.WhyNot;
  ASSERT_TRUE(toMemory.Result.Moved) << toMemory.Result.WhyNot;
  // Copies go both ways between the file systems; Flush syncs them, reports no removals and leaves
  // both sources in place.
  round.AddCopy(std::move(toDisk));
  round.AddCopy(std::move(toMemory));

  const SyncRound::Result result = round.Flush();

  EXPECT_TRUE(result.Durable) << result.WhyNot;
  EXPECT_TRUE(result.Removals.empty());
  EXPECT_EQ(ContentOf(Memory() / "to-disk"), "to disk");
  EXPECT_EQ(ContentOf(Disk() / "to-memory"), "to memory");
  EXPECT_EQ(ContentOf(Disk() / "copied"), "to disk");
  EXPECT_EQ(ContentOf(Memory() / "copied"), "to memory");
}

}  // namespace
}  // namespace velmora
