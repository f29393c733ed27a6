/*
 * Tests the POSIX file services on real files in a fresh temp folder, reading local stamps in
 * Berlin time. OpenExclusive opens only regular files, following links, and holds a lock on each
 * one. By default that lock lasts until the returned object is destroyed; with
 * LockHold::ThroughMove it lasts until EndBatch. Move renames without ever replacing an existing
 * name, and ProbeMove predicts the same outcome without changing anything. Failures are reported
 * as the system's error text in WhyNot. The last tests check that DescriptorPile closes exactly
 * the descriptors it holds.
 */
#include "platform/posix/services/posix_file_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/services/descriptor_pile.h"
#include "platform/posix/test_files.h"
#include "platform/posix/transfer/no_replace_move.h"

// The Linux file services on real files; the program runs with TZ=Europe/Berlin.

namespace velmora {
namespace {

using testing::Exists;
using testing::MakeFile;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Each test gets new services with the default lock hold and an empty folder.
class PosixFiles : public ::testing::Test {
 protected:
  posix::PosixFileServices files;
  TempFolder folder;
};

// One path that OpenExclusive must refuse, together with the exact reason text it should give.
struct RefusedOpen {
  const char* Name;
  const char* Path;  // below the test folder, "/dev/null" as it stands
  const char* Reason;
};

TEST_F(PosixFiles, OnlyRegularFilesAreOpened) {
  std::filesystem::create_directory(folder / "folder.jpg");
  ASSERT_EQ(::mkfifo((folder / "fifo.jpg").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "missing", folder / "dangling.jpg");
  // The link is followed to a character device, which is refused for not being a regular file.
  std::filesystem::create_symlink("/dev/null", folder / "device.jpg");
  // Each reason is the system's error text, except "not a regular file", which the services word
  // themselves.
  const RefusedOpen cases[] = {
      {"folder", "folder.jpg", "Is a directory"},
      {"fifo", "fifo.jpg", "not a regular file"},
      {"link to a device", "device.jpg", "not a regular file"},
      {"dangling link", "dangling.jpg", "No such file or directory"},
      {"missing", "missing.jpg", "No such file or directory"},
      {"inside a file", "plain/x.jpg", "Not a directory"},
      {"folder named with its slash", "folder.jpg/", "Is a directory"},
      {"file named with a slash", "plain/", "Not a directory"},
      {"inside a missing folder", "none/x.jpg", "No such file or directory"},
  };
  // The two cases that look inside "plain" need it to be a file.
  WriteFile(folder / "plain", "x");
  for (const RefusedOpen& c : cases) {
    std::string whyNot;
    // A refusal returns nullptr and fills whyNot.
    EXPECT_EQ(files.OpenExclusive(folder / c.Path, whyNot), nullptr) << c.Name;
    EXPECT_EQ(whyNot, c.Reason) << c.Name;
  }
}

TEST_F(PosixFiles, FifoIsNotOpenedAtAll) {
  // A writer that opens without blocking fails while no reader has the FIFO open; had the
  // services opened it, the writer would have got in.
  const std::string fifo = folder / "fifo.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string whyNot;
  const auto opened = files.OpenExclusive(fifo, whyNot);
  EXPECT_EQ(opened, nullptr);
  // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO while no reader has it open. This
  // failure therefore shows that the services left no reading end open.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_LT(writer, 0);
  EXPECT_EQ(errno, ENXIO);
  // Closed only if it did open, so a failing test leaks no descriptor.
  if (writer >= 0) {
    ::close(writer);
  }
}

TEST_F(PosixFiles, PathWithZeroByteIsRefusedBeforeAnyCall) {
  // Cut at the zero byte the path would name another file, which exists here.
  MakeFile(folder / "a", 1700000000);
  // The (pointer, length) constructor keeps the zero byte; the C-string constructor would stop at
  // "a".
  const std::string path = folder / std::string("a\0.jpg", 6);
  std::string whyNot;
  EXPECT_EQ(files.OpenExclusive(path, whyNot), nullptr);
  EXPECT_EQ(whyNot, "Invalid argument");
  EXPECT_FALSE(files.Move(path, folder / "b").Moved);
  // A zero byte in the target is refused as well.
  EXPECT_FALSE(files.Move(folder / "a", folder / std::string("b\0c", 3)).Moved);
  // Neither call moved "a" or created "b".
  EXPECT_TRUE(Exists(folder / "a"));
  EXPECT_FALSE(Exists(folder / "b"));
}

TEST_F(PosixFiles, SymbolicLinkToARegularFileIsFollowed) {
  // 1719828000 is 10:00 UTC, which Berlin's summer offset of two hours makes 12:00.
  MakeFile(folder / "target", 1719828000);
  std::filesystem::create_symlink(folder / "target", folder / "link.jpg");
  std::string whyNot;
  const auto opened = files.OpenExclusive(folder / "link.jpg", whyNot);
  ASSERT_NE(opened, nullptr) << whyNot;
  const auto stamps = opened->ReadStamps(whyNot);
  ASSERT_TRUE(stamps);
  // The hour comes from the target's stamp, not from the link's own.
  EXPECT_EQ(stamps->LastWrite.Hour, 12);
}

TEST_F(PosixFiles, OpenedFileIsHeldExclusivelyUntilDestroyed) {
  MakeFile(folder / "a.jpg", 1700000000);
  std::string whyNot;
  auto opened = files.OpenExclusive(folder / "a.jpg", whyNot);
  ASSERT_NE(opened, nullptr) << whyNot;
  // Another open of the same file cannot take the lock while the services hold it.
  EXPECT_FALSE(testing::HeldFile(folder / "a.jpg").Lock());
  std::string secondWhyNot;
  EXPECT_EQ(files.OpenExclusive(folder / "a.jpg", secondWhyNot), nullptr);
  // A lock conflict gets its own wording, not the system's error text.
  EXPECT_EQ(secondWhyNot, "the file is locked by another program");
  // Destroying the opened file releases its lock.
  opened.reset();
  EXPECT_TRUE(testing::HeldFile(folder / "a.jpg").Lock());
}

TEST_F(PosixFiles, StampsAreLocalToTheMillisecond) {
  const std::string path = folder / "a.jpg";
  WriteFile(path, "x");
  // Access in winter, last write in summer, each with a fraction of a second.
  ASSERT_TRUE(testing::SetStamps(path, 1705316400, 1719828000, 250'000'000, 999'999'999));
  std::string whyNot;
  const auto opened = files.OpenExclusive(path, whyNot);
  ASSERT_NE(opened, nullptr) << whyNot;
  const auto stamps = opened->ReadStamps(whyNot);
  ASSERT_TRUE(stamps);
  EXPECT_EQ(stamps->LastWrite.Year, 2024);
  EXPECT_EQ(stamps->LastWrite.Month, 7);
  EXPECT_EQ(stamps->LastWrite.Hour, 12);
  // 999,999,999 ns gives 999 ms, so the fraction is cut off rather than rounded (rounding would
  // carry to the next second).
  EXPECT_EQ(stamps->LastWrite.Millisecond, 999);
  EXPECT_EQ(stamps->LastAccess.Month, 1);
  EXPECT_EQ(stamps->LastAccess.Hour, 12);
  EXPECT_EQ(stamps->LastAccess.Millisecond, 250);
  // Creation is checked only where testing::BirthName reports a birth time for the file system.
  if (!testing::BirthName(path).empty()) {
    ASSERT_TRUE(stamps->Creation);
    EXPECT_GE(stamps->Creation->Year, 2024);
  }
}

TEST_F(PosixFiles, MoveRenamesAndNeverReplaces) {
  MakeFile(folder / "a", 1700000000, "a");
  MakeFile(folder / "b", 1700000000, "b");

  // The target exists, so the move fails. TargetExists lets a caller tell this collision from
  // other failures.
  const MoveOutcome onto = files.Move(folder / "a", folder / "b");
  EXPECT_FALSE(onto.Moved);
  EXPECT_EQ(onto.WhyNot, "File exists");
  EXPECT_TRUE(onto.TargetExists);
  EXPECT_EQ(ReadFile(folder / "a"), "a");
  EXPECT_EQ(ReadFile(folder / "b"), "b");

  // A move onto its own name is not reported as done, and the file stays as it was.
  const MoveOutcome itself = files.Move(folder / "a", folder / "a");
  EXPECT_FALSE(itself.Moved);
  EXPECT_EQ(ReadFile(folder / "a"), "a");

  // A missing folder is a failure, but not a collision.
  const MoveOutcome missingFolder = files.Move(folder / "a", folder / "no/c");
  EXPECT_FALSE(missingFolder.Moved);
  EXPECT_EQ(missingFolder.WhyNot, "No such file or directory");
  EXPECT_FALSE(missingFolder.TargetExists);

  const MoveOutcome free = files.Move(folder / "a", folder / "c");
  EXPECT_TRUE(free.Moved);
  EXPECT_EQ(ReadFile(folder / "c"), "a");
  EXPECT_FALSE(Exists(folder / "a"));
}

TEST_F(PosixFiles, MoveToAnotherFileSystemIsRefused) {
  TempFolder shm{"/dev/shm"};
  struct stat here {};
  struct stat there {};
  ASSERT_EQ(::stat(folder.Path().c_str(), &here), 0);
  ASSERT_EQ(::stat(shm.Path().c_str(), &there), 0);
  // If both paths are on one device, there is no move across to test.
  if (here.st_dev == there.st_dev) {
    GTEST_SKIP() << folder.Path() << " and /dev/shm are one file system";
  }
  MakeFile(folder / "a", 1700000000, "a");
  const MoveOutcome outcome = files.Move(folder / "a", shm / "a");
  EXPECT_FALSE(outcome.Moved);
  EXPECT_EQ(outcome.WhyNot, "Invalid cross-device link");
  EXPECT_EQ(ReadFile(folder / "a"), "a");
  // A dry run foresees the same answer.
  EXPECT_EQ(files.ProbeMove(folder / "a", shm / "a").WhyNot, "Invalid cross-device link");
}

// Linking onto an existing name fails with "File exists" before any unlink, so this fallback also
// never replaces a file.
TEST_F(PosixFiles, LinkThenUnlinkFallbackNeverReplaces) {
  MakeFile(folder / "a", 1700000000, "a");
  MakeFile(folder / "b", 1700000000, "b");

  const MoveOutcome onto = posix::MoveByLinkThenUnlink(folder / "a", folder / "b");
  EXPECT_FALSE(onto.Moved);
  EXPECT_EQ(onto.WhyNot, "File exists");
  EXPECT_TRUE(onto.TargetExists);
  EXPECT_EQ(ReadFile(folder / "a"), "a");
  EXPECT_EQ(ReadFile(folder / "b"), "b");

  const MoveOutcome free = posix::MoveByLinkThenUnlink(folder / "a", folder / "c");
  EXPECT_TRUE(free.Moved);
  EXPECT_EQ(ReadFile(folder / "c"), "a");
  EXPECT_FALSE(Exists(folder / "a"));
}

TEST_F(PosixFiles, ProbeForeseesTheMoveAndChangesNothing) {
  MakeFile(folder / "a", 1700000000, "a");
  MakeFile(folder / "b", 1700000000, "b");
  WriteFile(folder / "plain", "x");
  struct Probe {
    const char* Target;
    bool Moved;
    const char* WhyNot;
  };
  // Probing "a" onto itself reports a collision, as the target name is taken.
  const Probe probes[] = {
      {"c", true, ""},
      {"b", false, "File exists"},
      {"a", false, "File exists"},
      {"no/c", false, "No such file or directory"},
      {"plain/c", false, "Not a directory"},
  };
  for (const Probe& p : probes) {
    const MoveOutcome outcome = files.ProbeMove(folder / "a", folder / p.Target);
    EXPECT_EQ(outcome.Moved, p.Moved) << p.Target;
    EXPECT_EQ(outcome.WhyNot, p.WhyNot) << p.Target;
  }
  // The probes created or removed nothing, and the listing is sorted.
  EXPECT_EQ(testing::NamesIn(folder.Path()), (std::vector<std::string>{"a", "b", "plain"}));
}

// After an open, the services hold the file's folder. A target given as a path must still land
// where that path leads, whether or not it uses the held folder.
TEST_F(PosixFiles, NamesBelowTheHeldFolderMeanWhatTheirPathsMean) {
  std::filesystem::create_directories(folder / "d/sub");
  for (const char* name : {"a", "b", "c", "e", "f"})
    MakeFile(folder / "d/" + name, 1700000000, name);
  struct MoveCase {
    const char* From;
    std::string Target;  // the whole target, as the batch builds it
    const char* Lands;   // where the file is afterwards, below the test folder
  };
  const MoveCase cases[] = {
      {"a", folder / "d/sub/a2", "d/sub/a2"},  // into a subfolder
      {"b", folder / "d/../b2", "b2"},         // out of the folder
      {"c", folder / "d//c2", "d/c2"},         // a doubled slash
      {"e", folder / "e2", "e2"},              // another folder: the whole path
      {"f", folder / "d/none/f2", "d/f"},      // a missing subfolder refuses it
  };
  for (const MoveCase& c : cases) {
    std::string whyNot;
    const std::string from = folder / "d/" + c.From;
    // The source is opened first, as a batch would open it, so the move happens with its folder
    // held.
    ASSERT_NE(files.OpenExclusive(from, whyNot), nullptr) << whyNot;
    // The outcome is not checked here; where the file lands is the check, and for "f" that is its
    // old name.
    files.Move(from, c.Target);
    EXPECT_EQ(ReadFile(folder / c.Lands), c.From) << c.Target;
  }
}

TEST_F(PosixFiles, NextBatchFindsTheFolderAnew) {
  // A folder moved away after a batch and made again: the next batch reads the new one.
  std::filesystem::create_directory(folder / "d");
  MakeFile(folder / "d/a.jpg", 1700000000, "old");
  std::string whyNot;
  ASSERT_NE(files.OpenExclusive(folder / "d/a.jpg", whyNot), nullptr) << whyNot;
  // EndBatch drops what the services held for the batch, so the next open looks the folder up
  // again.
  files.EndBatch();
  std::filesystem::rename(folder / "d", folder / "moved");
  std::filesystem::create_directory(folder / "d");
  MakeFile(folder / "d/a.jpg", 1719828000, "new");

  const auto opened = files.OpenExclusive(folder / "d/a.jpg", whyNot);
  ASSERT_NE(opened, nullptr) << whyNot;
  // Month 7 comes from the new file's stamp; the old file's stamp, 1700000000, falls in November.
  EXPECT_EQ(opened->ReadStamps(whyNot)->LastWrite.Month, 7);
  EXPECT_TRUE(files.Move(folder / "d/a.jpg", folder / "d/b.jpg").Moved);
  EXPECT_EQ(ReadFile(folder / "d/b.jpg"), "new");
  EXPECT_EQ(ReadFile(folder / "moved/a.jpg"), "old");
}

TEST_F(PosixFiles, PathTooLongForTheKernelIsRefusedWhole) {
  // Folders of 200-byte names, made one below the other, until the path nears the kernel's
  // limit: the last folder can be opened, but a name in it makes a path the kernel refuses.
  std::string deep = folder.Path();
  const std::string part(200, 'd');
  // Each added folder keeps the path more than 40 bytes under PATH_MAX, so the deepest folder can
  // still be named and opened.
  while (deep.size() + 1 + part.size() < PATH_MAX - 40) {
    deep += "/" + part;
    const std::size_t slash = deep.rfind('/');
    // Each folder is made relative to its parent, so every call passes only the 200-byte name.
    const int parent = ::open(deep.substr(0, slash).c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    ASSERT_EQ(::mkdirat(parent, part.c_str(), 0700), 0);
    ::close(parent);
  }
  const std::string path = deep + "/" + std::string(60, 'x') + ".jpg";
  // This guards the test's premise: the tested path must reach PATH_MAX.
  ASSERT_GE(path.size(), static_cast<std::size_t>(PATH_MAX));
  std::string whyNot;
  EXPECT_EQ(files.OpenExclusive(path, whyNot), nullptr);
  EXPECT_EQ(whyNot, "File name too long");
  // Move gives the same error text as OpenExclusive.
  EXPECT_EQ(files.Move(path, deep + "/y.jpg").WhyNot, "File name too long");
}

// The command's services: each lock lasts past the move of its file.
class PosixFilesHeldThroughMove : public ::testing::Test {
 protected:
  // The mode the command uses: locks stay held until EndBatch.
  posix::PosixFileServices files{posix::PosixFileServices::LockHold::ThroughMove};
  TempFolder folder;
};

TEST_F(PosixFilesHeldThroughMove, LockLastsPastTheMoveAndEndsWithTheBatch) {
  MakeFile(folder / "a.jpg", 1700000000);
  std::string whyNot;
  ASSERT_NE(files.OpenExclusive(folder / "a.jpg", whyNot), nullptr) << whyNot;
  // The file is locked by the services.
  EXPECT_FALSE(testing::HeldFile(folder / "a.jpg").Lock());
  ASSERT_TRUE(files.Move(folder / "a.jpg", folder / "b.jpg").Moved);
  // The lock belongs to the open file, not to its name, so it follows the file to "b.jpg".
  EXPECT_FALSE(testing::HeldFile(folder / "b.jpg").Lock());
  files.EndBatch();
  // EndBatch releases every lock held for the batch.
  EXPECT_TRUE(testing::HeldFile(folder / "b.jpg").Lock());
}

TEST_F(PosixFilesHeldThroughMove, BatchIsNeverKeptFromAFileByItsOwnLock) {
  // The same file twice, and by a second name: the earlier entry's lock is this batch's own.
  MakeFile(folder / "a.jpg", 1700000000);
  // A hard link is a second name for the same file.
  ASSERT_EQ(::link((folder / "a.jpg").c_str(), (folder / "other.jpg").c_str()), 0);
  for (const char* name : {"a.jpg", "a.jpg", "other.jpg"}) {
    std::string whyNot;
    // All three opens succeed, because the lock already held is this batch's own.
    EXPECT_NE(files.OpenExclusive(folder / name, whyNot), nullptr) << name << ": " << whyNot;
  }
  // Another program's lock still keeps the file.
  files.EndBatch();
  // After EndBatch, a separate open takes the lock, as another program would.
  testing::HeldFile other(folder / "a.jpg");
  ASSERT_TRUE(other.Lock());
  std::string whyNot;
  // "other.jpg" is the same file, so this time the lock keeps the services out.
  EXPECT_EQ(files.OpenExclusive(folder / "other.jpg", whyNot), nullptr);
  EXPECT_EQ(whyNot, "the file is locked by another program");
}

// "f<index>.jpg", built by appending: GCC 12 warns, wrongly, of an overlap in
// "literal" + std::string&&.
std::string NumberedName(int index) {
  return std::string("f").append(std::to_string(index)).append(".jpg");
}

TEST_F(PosixFilesHeldThroughMove, HeldLocksGiveWayToTheLimitOnOpenFiles) {
  // The pile is sized for the limit at the start; a limit lowered later must not cost a file.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // The number this open returns is the lowest free descriptor, and the lowered limit is set just
  // 8 above it.
  const int probe = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(probe, 0);
  ::close(probe);
  for (int index = 0; index < 200; ++index) {
    MakeFile(folder / NumberedName(index), 1700000000 + index);
  }
  rlimit lowered = before;
  // This leaves room for only about 8 more descriptors, far fewer than the 200 files.
  lowered.rlim_cur = static_cast<rlim_t>(probe) + 8;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  int opened = 0;
  std::string whyNot;
  for (int index = 0; index < 200; ++index) {
    const std::string name = folder / NumberedName(index);
    // To open all 200 files under this low limit, the services have to release locks they are
    // still holding.
    opened += files.OpenExclusive(name, whyNot) != nullptr ? 1 : 0;
  }
  files.EndBatch();
  // The limit is restored before the checks, so a failure does not leave the process limited.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(opened, 200) << whyNot;
}

TEST(DescriptorPile, ClosesOnlyTheDescriptorsItHolds) {
  // Three numbers in a row, the pile given the outer two: the one between is someone else's.
  int descriptors[3];
  for (int& descriptor : descriptors) {
    descriptor = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(descriptor, 0);
  }
  // The three numbers must be consecutive for "the one between" to mean anything.
  ASSERT_EQ(descriptors[1], descriptors[0] + 1);
  ASSERT_EQ(descriptors[2], descriptors[1] + 1);
  {
    posix::DescriptorPile pile(2);
    pile.Add(descriptors[2]);
    // They are added out of order; the middle one is never added.
    pile.Add(descriptors[0]);
  }
  // Destroying the pile closes what it held and leaves the middle descriptor open.
  EXPECT_EQ(::fcntl(descriptors[0], F_GETFD), -1);
  EXPECT_GE(::fcntl(descriptors[1], F_GETFD), 0);
  EXPECT_EQ(::fcntl(descriptors[2], F_GETFD), -1);
  ::close(descriptors[1]);
}

TEST(DescriptorPile, FullPileIsClosedBeforeItTakesMore) {
  posix::DescriptorPile pile(2);
  int descriptors[3];
  for (int& descriptor : descriptors) {
    descriptor = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(descriptor, 0);
    pile.Add(descriptor);
  }
  // Adding a third descriptor to a pile of two first closes the two it held. The third stays open
  // until the pile is destroyed at the end of the test.
  EXPECT_EQ(::fcntl(descriptors[0], F_GETFD), -1);
  EXPECT_EQ(::fcntl(descriptors[1], F_GETFD), -1);
  EXPECT_GE(::fcntl(descriptors[2], F_GETFD), 0);
}

}  // namespace
}  // namespace velmora
