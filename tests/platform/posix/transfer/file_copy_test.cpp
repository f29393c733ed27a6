/*
 * Tests the two copies that refuse to replace a name, CopyNoReplace and
 * CopyNoReplaceByPartialName, on real files in a tmpfs folder and a disk folder given by the
 * AcrossFileSystems fixture. Each test writes sources, runs a copy through the Copy helper in both
 * namings and checks the outcome's fields, the target's bytes, mode, stamps, attributes and owner,
 * and which names are left in the folder. Later tests mount a small tmpfs to run out of space or
 * be read-only, check how partial names are formed and cleared, and kill a copying child to see
 * that only whole copies or partial names remain.
 */
#include "platform/posix/transfer/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/test_files.h"
#include "platform/posix/two_file_systems.h"

// Copies between tmpfs and the disk that never replace a file, on real files.

namespace velmora {
namespace {

using posix::CopyOutcome;
using posix::UniqueDescriptor;
using testing::ContentOf;
using testing::FolderAt;
using testing::NamesIn;
using testing::StatxOf;
using testing::VariedBytes;
using testing::WriteFile;

// The two ways a copy is made: unnamed and linked at the end, or under its partial name and
// renamed at the end, as on a file system without unnamed files.
enum class Naming { Unnamed, Partial };

// Label of a naming for failure messages and for folder names in the kill test.
const char* NameOf(Naming naming) {
  return naming == Naming::Unnamed ? "unnamed" : "partial";
}

// Runs the copy of the chosen naming on an open source; the rest of each test is the same for
// both.
CopyOutcome Copy(Naming naming, int source, posix::PathAt target) {
  return naming == Naming::Unnamed ? posix::CopyNoReplace(source, target)
                                   : posix::CopyNoReplaceByPartialName(source, target);
}

// Opened for reading, as the batch holds its source.
UniqueDescriptor OpenSource(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting where the path is a FIFO with no writer; a failure
  // throws rather than handing on a negative descriptor.
  UniqueDescriptor source(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (source.Get() < 0) {
    throw std::runtime_error("cannot open " + path);
  }
  return source;
}

// Both parts must match, so a copy that kept only whole seconds fails here.
bool SameStamp(const struct statx_timestamp& a, const struct statx_timestamp& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One way across the two file systems; ToAt is the target folder as the copy calls take it, joined
// with a name by /.
struct Direction {
  const char* Name;
  const testing::TempFolder& From;
  const testing::TempFolder& To;
  const FolderAt& ToAt;
};

class FileCopy : public testing::AcrossFileSystems {
 protected:
  // Both directions, so each test copies from tmpfs to disk and from disk to tmpfs.
  std::vector<Direction> Directions() const {
    return {{"tmpfs to disk", Memory(), Disk(), DiskAt()},
            {"disk to tmpfs", Disk(), Memory(), MemoryAt()}};
  }
};

// A source to make, the mode it is given before the copy, and whether it is sparse.
struct SourceCase {
  const char* Name;
  std::function<void(const std::string&)> Make;
  mode_t Mode;
  bool Holes;
};

TEST_F(FileCopy, CopyHasTheSourcesBytesStampsAndMode) {
  const SourceCase cases[] = {
      {"small", [](const std::string& path) { WriteFile(path, "content"); }, 0640, false},
      {"empty", [](const std::string& path) { WriteFile(path, ""); }, 0600, false},
      {"3 MiB and a byte",
       [](const std::string& path) { WriteFile(path, VariedBytes((3 << 20) + 1)); }, 0755, false},
      {"8 MiB, mostly holes",
       [](const std::string& path) {
         testing::WriteSparse(path, 8 << 20,
                              {{0, VariedBytes(65536, 2)}, {5 << 20, VariedBytes(4096, 3)}});
       },
       0644, true},
      {"set-user-id and sticky", [](const std::string& path) { WriteFile(path, "#!/bin/sh\n"); },
       05755, false},
  };
  // Counts copies so each of the 2 × 2 × 5 = 20 gets its own name.
  int number = 0;
  for (const Direction& direction : Directions()) {
    for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
      for (const SourceCase& c : cases) {
        const std::string what =
            std::string(c.Name) + ", " + direction.Name + ", " + NameOf(naming);
        const std::string name = "file-" + std::to_string(number++);
        const std::string source = direction.From / name;
        const std::string target = direction.To / name;
        c.Make(source);
        const std::string bytes = ContentOf(source);
        ASSERT_EQ(::chmod(source.c_str(), c.Mode), 0) << what;
        // Set after the content is written, since a write moves the write stamp; access
        // 1700000000.123456789 and write 1600000000.987654321 differ in both parts, so a swapped
        // or rounded stamp shows.
        ASSERT_TRUE(testing::SetStamps(source, 1700000000, 1600000000, 123456789, 987654321))
            << what;
        const struct statx before = StatxOf(source);

        const CopyOutcome outcome =
            Copy(naming, OpenSource(source).Get(), direction.ToAt / name.c_str());

        // ASSERT rather than EXPECT: without a copy the checks below on the target mean nothing.
        ASSERT_TRUE(outcome.Result.Moved) << what << ": " << outcome.Result.WhyNot;
        EXPECT_FALSE(outcome.StopBatch) << what;
        EXPECT_EQ(outcome.Result.WhyNot, "") << what;
        EXPECT_GE(outcome.Copy.Get(), 0) << what;
        // outcome.Source must match the statx taken before the copy.
        EXPECT_TRUE(outcome.Source.Matches(before)) << what;
        // Before any read of the copy, which may move its access stamp.
        const struct statx copy = StatxOf(target);
        EXPECT_EQ(copy.stx_size, before.stx_size) << what;
        EXPECT_EQ(copy.stx_mode & 07777, c.Mode) << what;
        EXPECT_TRUE(SameStamp(copy.stx_mtime, before.stx_mtime))
            << what << ": " << copy.stx_mtime.tv_sec << "." << copy.stx_mtime.tv_nsec;
        EXPECT_TRUE(SameStamp(copy.stx_atime, before.stx_atime))
            << what << ": " << copy.stx_atime.tv_sec << "." << copy.stx_atime.tv_nsec;
        if (c.Holes) {
          // The 8 MiB source holds 68 KiB of data, so its copy must take under 2 MiB of blocks.
          EXPECT_LT(copy.stx_blocks * 512, copy.stx_size / 4) << what << ": holes filled";
        }
        EXPECT_TRUE(ContentOf(target) == bytes) << what;
        // The source was only read: its change stamp says nothing else touched it.
        const struct statx after = StatxOf(source);
        EXPECT_TRUE(outcome.Source.Matches(after)) << what;
        EXPECT_TRUE(SameStamp(after.stx_ctime, before.stx_ctime)) << what;
        EXPECT_TRUE(ContentOf(source) == bytes) << what;
      }
    }
  }
  // Nothing but the copies in either folder: no partial name left behind.
  for (const Direction& direction : Directions()) {
    for (const std::string& name : NamesIn(direction.To.Path())) {
      // Partial names begin with a dot, so a name starting with file- is a copy or a source, never
      // one left half done.
      EXPECT_EQ(name.rfind("file-", 0), 0u) << name;
    }
  }
}

TEST_F(FileCopy, CopyHasTheSourcesUserAttributes) {
  for (const Direction& direction : Directions()) {
    // The whole test is skipped if any folder in either direction refuses user.* attributes,
    // checked before any copy.
    if (!testing::KeepsUserAttributes(direction.From.Path()) ||
        !testing::KeepsUserAttributes(direction.To.Path())) {
      GTEST_SKIP() << "a file system here refuses user.* extended attributes";
    }
  }
  const std::string tags = "holiday,beach";
  const std::string large = VariedBytes(3000, 5);  // past the first guess of a value's size
  int number = 0;
  for (const Direction& direction : Directions()) {
    for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
      const std::string what = std::string(direction.Name) + ", " + NameOf(naming);
      const std::string name = "tagged-" + std::to_string(number++);
      const std::string source = direction.From / name;
      WriteFile(source, "photo");
      ASSERT_EQ(::setxattr(source.c_str(), "user.xdg.tags", tags.data(), tags.size(), 0), 0);
      ASSERT_EQ(::setxattr(source.c_str(), "user.baloo.rating", "8", 1, 0), 0);
      ASSERT_EQ(::setxattr(source.c_str(), "user.velmora.large", large.data(), large.size(), 0), 0);
      // A zero-length value is a case of its own: the attribute must exist on the copy with no
      // bytes.
      ASSERT_EQ(::setxattr(source.c_str(), "user.velmora.empty", "", 0, 0), 0);
      const auto attributes = testing::UserAttributes(source);
      // All four must be read back from the source first, so a missing one on the target is the
      // copy's doing.
      ASSERT_EQ(attributes.size(), 4u);

      const CopyOutcome outcome =
          Copy(naming, OpenSource(source).Get(), direction.ToAt / name.c_str());

      ASSERT_TRUE(outcome.Result.Moved) << what << ": " << outcome.Result.WhyNot;
      EXPECT_EQ(testing::UserAttributes(direction.To / name), attributes) << what;
      // The source's attributes must be unchanged too.
      EXPECT_EQ(testing::UserAttributes(source), attributes) << what;
    }
  }
}

TEST_F(FileCopy, OwnerIsKeptWhereTheProcessMayGiveIt) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another owner";
  }
  for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
    const std::string name = std::string("owned-") + NameOf(naming);
    const std::string source = Memory() / name;
    WriteFile(source, "content");
    ASSERT_EQ(::chown(source.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(source.c_str(), 06750), 0);  // chown dropped the set-id bits

    const CopyOutcome outcome = Copy(naming, OpenSource(source).Get(), DiskAt() / name.c_str());

    ASSERT_TRUE(outcome.Result.Moved) << outcome.Result.WhyNot;
    const struct statx copy = StatxOf(Disk() / name);
    // Owner, group and the set-id bits must all reach the copy; a file made by root would
    // otherwise belong to root.
    EXPECT_EQ(copy.stx_uid, 1234u) << NameOf(naming);
    EXPECT_EQ(copy.stx_gid, 5678u) << NameOf(naming);
    EXPECT_EQ(copy.stx_mode & 07777, 06750u) << NameOf(naming);
  }
}

struct Occupant {
  const char* Name;
  std::function<void(const std::string&)> Make;
};

// A name held by a file, a dangling link or a folder must each be refused, and the occupant left
// as it was.
TEST_F(FileCopy, TakenNameIsNeverReplaced) {
  const Occupant occupants[] = {
      {"a file", [](const std::string& path) { WriteFile(path, "occupant"); }},
      {"a dangling link",
       [](const std::string& path) { std::filesystem::create_symlink("nowhere", path); }},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  const std::string source = Memory() / "source";
  WriteFile(source, VariedBytes(100000));
  for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
    for (const Occupant& occupant : occupants) {
      const std::string what = std::string(occupant.Name) + ", " + NameOf(naming);
      // A fresh folder below the disk folder per case, so the only name expected afterwards is
      // taken.
      const testing::TempFolder folder(Disk().Path());
      const FolderAt at(folder.Path());
      occupant.Make(folder / "taken");
      // Inode and change stamp are read before, to show afterwards that the occupant was neither
      // replaced nor touched.
      const auto before = StatxOf(folder / "taken");

      const CopyOutcome outcome = Copy(naming, OpenSource(source).Get(), at / "taken");

      EXPECT_FALSE(outcome.Result.Moved) << what;
      EXPECT_TRUE(outcome.Result.TargetExists) << what;
      EXPECT_FALSE(outcome.StopBatch) << what;
      // The reason is the text of EEXIST, and Copy must be negative since no copy is handed back.
      EXPECT_EQ(outcome.Result.WhyNot, "File exists") << what;
      EXPECT_LT(outcome.Copy.Get(), 0) << what;
      EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"taken"}) << what;
      const auto after = StatxOf(folder / "taken");
      EXPECT_EQ(after.stx_ino, before.stx_ino) << what;
      EXPECT_TRUE(SameStamp(after.stx_ctime, before.stx_ctime)) << what;
    }
  }
  // The source is read many times and must still hold its bytes.
  EXPECT_EQ(ContentOf(source), VariedBytes(100000));
}

// A copy that must fail for one file: the source and target names, relative to the tmpfs and disk
// folders, and the reason text expected.
struct Refused {
  const char* Name;
  const char* Source;  // below the tmpfs folder
  const char* Target;  // below the disk folder
  const char* Reason;
};

TEST_F(FileCopy, RefusalsOfOneFileDoNotStopTheBatch) {
  WriteFile(Memory() / "plain", "content");
  std::filesystem::create_directory(Memory() / "folder");
  ASSERT_EQ(::mkfifo((Memory() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(Memory() / "missing", Memory() / "dangling");
  // Each case maps a bad source or target to the text of the error number it meets; a FIFO has no
  // such error, hence its own wording.
  const Refused cases[] = {
      {"missing source", "missing", "copy", "No such file or directory"},
      {"dangling link", "dangling", "copy", "No such file or directory"},
      {"folder", "folder", "copy", "Is a directory"},
      {"fifo", "fifo", "copy", "not a regular file"},
      {"target in a missing folder", "plain", "none/copy", "No such file or directory"},
      {"target inside a file", "plain", "file/copy", "Not a directory"},
      {"target named as a folder", "plain", "copy/", "Is a directory"},
  };
  // A regular file named file in the disk folder, so that file/copy runs into a non-folder.
  WriteFile(Disk() / "file", "");
  for (const Refused& c : cases) {
    // The path form of CopyNoReplace, which takes the source by name, so a missing source or a
    // FIFO is met here.
    const CopyOutcome outcome = posix::CopyNoReplace(MemoryAt() / c.Source, DiskAt() / c.Target);
    EXPECT_FALSE(outcome.Result.Moved) << c.Name;
    // None of these stops the batch: each belongs to one file.
    EXPECT_FALSE(outcome.StopBatch) << c.Name;
    EXPECT_FALSE(outcome.Result.TargetExists) << c.Name;
    EXPECT_EQ(outcome.Result.WhyNot, c.Reason) << c.Name;
  }
  // Nothing was made on the disk by any refusal.
  EXPECT_EQ(NamesIn(Disk().Path()), std::vector<std::string>{"file"});
}

// A small tmpfs mounted over a folder for one test, to be filled or found read-only.
class MountedTmpfs {
 public:
  // Creates the folder if absent and mounts a 1 MiB tmpfs over it with the given flags; mounting
  // needs privilege, so a failure is kept as errno for the skip message.
  MountedTmpfs(const std::string& path, unsigned long flags) : path_(path) {
    std::filesystem::create_directory(path);
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", flags, "size=1m,mode=0755") == 0;
    error_ = mounted_ ? 0 : errno;
  }
  ~MountedTmpfs() {
    // MNT_DETACH unmounts lazily, so a descriptor still open on the small file system does not
    // block the unmount.
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    }
  }
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;
  bool Mounted() const { return mounted_; }
  std::string WhyNot() const { return std::strerror(error_); }

 private:
  std::string path_;
  bool mounted_ = false;
  int error_ = 0;
};

struct FailingTarget {
  const char* Name;
  unsigned long Flags;
  const char* Reason;
};

TEST_F(FileCopy, FullOrReadOnlyTargetStopsTheBatchAndLeavesNothing) {
  const FailingTarget targets[] = {
      {"1 MiB tmpfs", 0, "No space left on device"},
      {"read-only tmpfs", MS_RDONLY, "Read-only file system"},
  };
  // 4 MiB cannot fit in the 1 MiB tmpfs, so the copy must run out of space part way.
  const std::string source = Memory() / "four-mebibytes";
  const std::string bytes = VariedBytes(4 << 20, 9);
  WriteFile(source, bytes);
  for (const FailingTarget& target : targets) {
    for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
      const std::string what = std::string(target.Name) + ", " + NameOf(naming);
      // Mounted anew for each pass over the same folder and unmounted when the pass ends, so each
      // copy starts on an empty file system.
      const MountedTmpfs mounted(Disk() / "small", target.Flags);
      if (!mounted.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.WhyNot();
      }
      const FolderAt at(Disk() / "small");

      const CopyOutcome outcome = Copy(naming, OpenSource(source).Get(), at / "copy");

      EXPECT_FALSE(outcome.Result.Moved) << what;
      // Unlike the refusals above, a full or read-only target sets StopBatch.
      EXPECT_TRUE(outcome.StopBatch) << what;
      EXPECT_FALSE(outcome.Result.TargetExists) << what;
      EXPECT_EQ(outcome.Result.WhyNot, target.Reason) << what;
      // An empty folder: neither a half-written copy nor a partial name stays behind.
      EXPECT_EQ(NamesIn(Disk() / "small"), std::vector<std::string>{}) << what;
      EXPECT_TRUE(ContentOf(source) == bytes) << what;
    }
  }
}

TEST_F(FileCopy, ATakenNameOnAFullFileSystemIsRefusedBeforeAByteIsWritten) {
  const std::string source = Memory() / "four-mebibytes";
  WriteFile(source, VariedBytes(4 << 20, 9));
  for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
    SCOPED_TRACE(NameOf(naming));
    const MountedTmpfs mounted(Disk() / "small", 0);
    if (!mounted.Mounted()) {
      GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.WhyNot();
    }
    // An occupant of the target name; the free counts read next are the baseline for showing the
    // copy allocated nothing.
    WriteFile(Disk() / "small/taken", "an earlier copy");
    struct statvfs before {};
    ASSERT_EQ(::statvfs((Disk() / "small").c_str(), &before), 0);
    const FolderAt at(Disk() / "small");

    const CopyOutcome outcome = Copy(naming, OpenSource(source).Get(), at / "taken");

    EXPECT_FALSE(outcome.Result.Moved);
    EXPECT_TRUE(outcome.Result.TargetExists);
    EXPECT_FALSE(outcome.StopBatch) << outcome.Result.WhyNot;
    struct statvfs after {};
    ASSERT_EQ(::statvfs((Disk() / "small").c_str(), &after), 0);
    // Free blocks and free inodes both unchanged: the name was checked before any file or data was
    // made, so the 4 MiB source never met the size limit.
    EXPECT_EQ(after.f_bfree, before.f_bfree);
    EXPECT_EQ(after.f_ffree, before.f_ffree) << "no file was made";
    EXPECT_EQ(NamesIn(Disk() / "small"), std::vector<std::string>{"taken"});
  }
}

struct PartialNameCase {
  std::string Target;
  std::string Partial;
};

// Worked rows: x.jpg becomes .x.jpg.velmora-partial, a dot before and a 16-byte suffix after; 238
// bytes of name give 1 + 238 + 16 = 255, the longest a name may be.
TEST(PartialName, IsBesideTheTargetAndRecognised) {
  const std::string longName(250, 'n');
  const PartialNameCase cases[] = {
      {"x.jpg", ".x.jpg.velmora-partial"},
      {"sub/x.jpg", "sub/.x.jpg.velmora-partial"},
      {"/a/b/.hidden", "/a/b/..hidden.velmora-partial"},
      {"/x", "/.x.velmora-partial"},
      {std::string(238, 'n'), "." + std::string(238, 'n') + ".velmora-partial"},  // 255 bytes
      {"d/" + longName, "d/.velmora-partial-"},  // the hash's digits follow
  };
  // Only a prefix is compared, so the hash digits after .velmora-partial- need not be known; every
  // last part must be at most 255 bytes and be recognised.
  for (const PartialNameCase& c : cases) {
    const std::string partial = posix::PartialNameFor(c.Target.c_str());
    EXPECT_EQ(partial.substr(0, c.Partial.size()), c.Partial) << c.Target;
    const std::string last = std::filesystem::path(partial).filename();
    EXPECT_LE(last.size(), 255u) << c.Target;
    EXPECT_TRUE(posix::IsPartialName(last)) << c.Target;
  }
  // A 250-byte name would give 267 bytes, so the partial name falls back to .velmora-partial- (17
  // bytes) and 16 characters of hash, which differ for a name one byte longer.
  EXPECT_EQ(posix::PartialNameFor(longName.c_str()).size(), 17u + 16u);
  EXPECT_NE(posix::PartialNameFor(longName.c_str()),
            posix::PartialNameFor((longName + "2").c_str()));
  // Refused: no leading dot, no target name between the dot and the suffix, a hash cut to four
  // characters, and sixteen characters with a g among them.
  for (const char* name : {"x.jpg", ".velmora-partial", "..velmora-partial", "x.velmora-partial",
                           ".velmora-partial-0123", ".velmora-partial-0123456789abcdeg"}) {
    EXPECT_FALSE(posix::IsPartialName(name)) << name;
  }
}

class PartialCopy : public FileCopy {
 protected:
  // The base set-up may skip the test; only if it did not is the 200000-byte source written and
  // opened.
  void SetUp() override {
    FileCopy::SetUp();
    if (!IsSkipped()) {
      WriteFile(Memory() / "source", VariedBytes(200000));
      source_.emplace(OpenSource(Memory() / "source"));
    }
  }
  int Source() const { return source_->Get(); }

 private:
  // Optional because the descriptor is opened in SetUp, not at construction.
  std::optional<UniqueDescriptor> source_;
};

TEST_F(PartialCopy, StalePartialIsRemovedFirst) {
  // No one holds a lock on this partial, so the copy removes it, copies and leaves only copy.
  WriteFile(Disk() / ".copy.velmora-partial", "left by a killed run");

  const CopyOutcome outcome = posix::CopyNoReplaceByPartialName(Source(), DiskAt() / "copy");

  ASSERT_TRUE(outcome.Result.Moved) << outcome.Result.WhyNot;
  EXPECT_EQ(NamesIn(Disk().Path()), std::vector<std::string>{"copy"});
  EXPECT_TRUE(ContentOf(Disk() / "copy") == VariedBytes(200000));
}

TEST_F(PartialCopy, PartialOfACopyUnderWayIsLeftAlone) {
  const std::string partial = Disk() / ".copy.velmora-partial";
  WriteFile(partial, "being written");
  {
    const testing::HeldFile other(partial);  // another run's copy holds its lock
    ASSERT_TRUE(other.Lock());

    // The lock held through another open file makes the partial in use: the copy refuses the name
    // without stopping the batch.
    const CopyOutcome outcome = posix::CopyNoReplaceByPartialName(Source(), DiskAt() / "copy");

    EXPECT_FALSE(outcome.Result.Moved);
    EXPECT_TRUE(outcome.Result.TargetExists);
    EXPECT_FALSE(outcome.StopBatch);
    EXPECT_EQ(outcome.Result.WhyNot, "another copy to this name is under way");
    EXPECT_EQ(ContentOf(partial), "being written");
    // RemoveStalePartial reports EBUSY for a locked partial and leaves it.
    EXPECT_EQ(posix::RemoveStalePartial(DiskAt() / "copy"), EBUSY);
    EXPECT_EQ(NamesIn(Disk().Path()), std::vector<std::string>{".copy.velmora-partial"});
  }
  // Leaving the block closes the other descriptor, which drops its flock, so the same partial now
  // counts as stale and is removed.
  EXPECT_EQ(posix::RemoveStalePartial(DiskAt() / "copy"), 0);
  EXPECT_EQ(NamesIn(Disk().Path()), std::vector<std::string>{});
}

TEST_F(PartialCopy, OnlyAStaleRegularFileIsRemoved) {
  std::filesystem::create_directory(Disk() / ".folder.velmora-partial");
  std::filesystem::create_symlink(Memory() / "source", Disk() / ".link.velmora-partial");
  WriteFile(Disk() / ".stale.velmora-partial", "x");
  // Mode 0 must not keep the stale file from being removed: removing a name depends on the
  // folder's permissions, not the file's mode.
  ASSERT_EQ(::chmod((Disk() / ".stale.velmora-partial").c_str(), 0), 0);
  // 0 when no partial exists; EEXIST and no removal for a folder or a symlink under the partial
  // name.
  EXPECT_EQ(posix::RemoveStalePartial(DiskAt() / "none"), 0);
  EXPECT_EQ(posix::RemoveStalePartial(DiskAt() / "folder"), EEXIST);
  EXPECT_EQ(posix::RemoveStalePartial(DiskAt() / "link"), EEXIST);
  EXPECT_EQ(posix::RemoveStalePartial(DiskAt() / "stale"), 0);
  EXPECT_EQ(NamesIn(Disk().Path()),
            (std::vector<std::string>{".folder.velmora-partial", ".link.velmora-partial"}));
  // The link pointed at the source; the source still holds its 200000 bytes, so nothing through
  // the link was touched.
  EXPECT_EQ(ContentOf(Memory() / "source").size(), 200000u);

  // A partial name held by a folder blocks the copy as a taken name would, without stopping the
  // batch.
  const CopyOutcome outcome = posix::CopyNoReplaceByPartialName(Source(), DiskAt() / "folder");
  EXPECT_FALSE(outcome.Result.Moved);
  EXPECT_FALSE(outcome.StopBatch);
  EXPECT_EQ(outcome.Result.WhyNot, "File exists");
}

// Whether process holds an unnamed file made in folder: the kernel shows its descriptor's link
// as "FOLDER/#INODE (deleted)".
bool HoldsUnnamedFileIn(pid_t process, const std::string& folder) {
  std::error_code error;
  // The prefix includes the folder, so an unnamed file elsewhere does not count; errors, such as a
  // process that has ended, end the scan quietly through error.
  const std::string prefix = folder + "/#";
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    const std::string link = std::filesystem::read_symlink(entry.path(), error).string();
    if (link.rfind(prefix, 0) == 0) {
      return true;
    }
  }
  return false;
}

// A child copies the source again and again; it is killed once two copies stand and a third is
// under way. Every name it leaves is then a whole copy or a partial name.
TEST_F(FileCopy, KillLeavesEveryCopyWholeOrUnderItsPartialName) {
  // 8 MiB per copy makes each take long enough for the parent to catch one under way.
  const std::string bytes = VariedBytes(8 << 20, 11);
  WriteFile(Memory() / "source", bytes);
  for (const Naming naming : {Naming::Unnamed, Naming::Partial}) {
    const std::string folder = Disk() / NameOf(naming);
    std::filesystem::create_directory(folder);
    const FolderAt at(folder);
    // Opened before the fork, so the child copies through the same descriptor.
    const UniqueDescriptor source = OpenSource(Memory() / "source");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Up to 1000 copies, far more than the kill lets it make; the child leaves by _exit,
      // skipping the exit handlers of the copied process.
      for (int i = 0; i < 1000; ++i) {
        const std::string name = "copy-" + std::to_string(i);
        Copy(naming, source.Get(), at / name.c_str());
      }
      ::_exit(0);
    }
    // For Unnamed the moment is two names plus an unnamed file held by the child; for Partial it
    // is three names, one of them a partial.
    const auto underWay = [&] {
      const std::vector<std::string> names = NamesIn(folder);
      if (naming == Naming::Unnamed) {
        return names.size() >= 2 && HoldsUnnamedFileIn(child, folder);
      }
      return names.size() >= 3 && std::any_of(names.begin(), names.end(), posix::IsPartialName);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool caught = false;
    // Busy-polls up to 60 seconds; the child is killed whether or not the moment came, and caught
    // tells which.
    while (!(caught = underWay()) && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that exited on its own did not copy long enough; the kill must be what ended it.
    ASSERT_TRUE(WIFSIGNALED(status)) << NameOf(naming) << ": the child ended before the kill";
    EXPECT_TRUE(caught) << NameOf(naming) << ": killed between two copies";

    std::vector<std::string> partials;
    for (const std::string& name : NamesIn(folder)) {
      if (posix::IsPartialName(name)) {
        partials.push_back(name);
      } else {
        EXPECT_EQ(StatxOf(folder + "/" + name).stx_size, bytes.size()) << name;
        EXPECT_TRUE(ContentOf(folder + "/" + name) == bytes) << name;
      }
    }
    // An unnamed file vanishes with the process, so no partial remains; the partial naming leaves
    // exactly the one under way.
    EXPECT_EQ(partials.size(), naming == Naming::Unnamed ? 0u : 1u);
    for (const std::string& partial : partials) {
      // ".copy-N.velmora-partial" is what the copy toward copy-N left.
      const std::string target = partial.substr(1, partial.size() - 1 - 16);
      // The child is dead, so no lock holds the partial and it is removed; its target was never
      // linked, so copy-N does not exist.
      EXPECT_EQ(posix::RemoveStalePartial(at / target.c_str()), 0) << partial;
      EXPECT_FALSE(testing::Exists(folder + "/" + target)) << partial;
    }
    // After the clean-up no partial name is left in the folder.
    for (const std::string& name : NamesIn(folder)) {
      EXPECT_FALSE(posix::IsPartialName(name)) << name;
    }
  }
}

}  // namespace
}  // namespace velmora
