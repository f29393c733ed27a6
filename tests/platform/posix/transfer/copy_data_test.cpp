/*
 * Tests CopyData, which moves a file's bytes from one open descriptor to another by
 * copy_file_range, sendfile or read and write, with the first way to try passed in. Each case
 * writes a source, opens both ends, copies, and then checks the bytes, the way the outcome reports
 * as used, the blocks the copy takes and the byte counts a CopyProgress is told. One case hands in
 * a source descriptor that cannot be read.
 */
#include "platform/posix/transfer/copy_data.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/test_files.h"
#include "platform/posix/two_file_systems.h"

// Each of the three ways the bytes go, forced to come first, between and within file systems.

namespace velmora {
namespace {

using posix::DataCall;
using posix::UniqueDescriptor;
using testing::ContentOf;
using testing::StatxOf;
using testing::VariedBytes;

// Label of a DataCall for failure messages; "?" for a value outside the three cases.
const char* NameOf(DataCall call) {
  switch (call) {
    case DataCall::CopyFileRange:
      return "copy_file_range";
    case DataCall::SendFile:
      return "sendfile";
    case DataCall::ReadWrite:
      return "read/write";
  }
  return "?";
}

// A source to copy: Make writes it at a path, and Holes marks it sparse, so the copy must stay
// sparse too.
struct Content {
  const char* Name;
  std::function<void(const std::string&)> Make;
  bool Holes;
};

class CopyData : public testing::AcrossFileSystems {};

TEST_F(CopyData, EveryCallCopiesEveryByteAndKeepsHoles) {
  const Content contents[] = {
      {"3 MiB and a byte, dense",
       [](const std::string& path) { testing::WriteFile(path, VariedBytes((3 << 20) + 1, 4)); },
       false},
      {"6 MiB with a hole inside and at the end",
       [](const std::string& path) {
         testing::WriteSparse(path, 6 << 20,
                              {{0, VariedBytes(8192, 5)}, {(2 << 20) + 100, VariedBytes(70000)}});
       },
       true},
      {"a hole first",
       [](const std::string& path) {
         testing::WriteSparse(path, 3 << 20, {{(3 << 20) - 5000, VariedBytes(5000, 6)}});
       },
       true},
  };
  // A source and a target folder; OneFileSystem says both are the disk, where copy_file_range is
  // expected to do the work itself.
  struct Pair {
    const char* Name;
    const testing::TempFolder& From;
    const testing::TempFolder& To;
    bool OneFileSystem;
  };
  const Pair pairs[] = {
      {"tmpfs to disk", Memory(), Disk(), false},
      {"disk to disk", Disk(), Disk(), true},
  };
  // Counts every copy so that each source and target name is new across the 2 × 3 × 3 = 18 runs.
  int number = 0;
  for (const Pair& pair : pairs) {
    for (const Content& content : contents) {
      for (const DataCall first :
           {DataCall::CopyFileRange, DataCall::SendFile, DataCall::ReadWrite}) {
        const std::string what =
            std::string(content.Name) + ", " + pair.Name + ", " + NameOf(first) + " first";
        const std::string source = pair.From / ("source-" + std::to_string(number));
        const std::string target = pair.To / ("target-" + std::to_string(number++));
        content.Make(source);
        const UniqueDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        const UniqueDescriptor to(
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_GE(from.Get(), 0);
        ASSERT_GE(to.Get(), 0);

        const posix::DataCopy copy = posix::CopyData(from.Get(), to.Get(), StatxOf(source), first);

        ASSERT_EQ(copy.Error, 0) << what;
        EXPECT_TRUE(ContentOf(target) == ContentOf(source)) << what;
        // Only two uses are pinned down: read/write first leaves nothing else to fall to, and
        // copy_file_range within the disk must be the way used; other starts may end at any way.
        if (first == DataCall::ReadWrite) {
          EXPECT_EQ(copy.Used, DataCall::ReadWrite) << what;
        }
        if (first == DataCall::CopyFileRange && pair.OneFileSystem) {
          EXPECT_EQ(copy.Used, DataCall::CopyFileRange) << what << ": the kernel did not copy";
        }
        if (content.Holes) {
          const struct statx copied = StatxOf(target);
          // Blocks are counted in 512-byte units; the sparse sources hold under 80 KiB of data in
          // 3 or 6 MiB, so a copy that wrote their holes out would exceed half the size.
          EXPECT_LT(copied.stx_blocks * 512, copied.stx_size / 2) << what << ": holes filled";
        }
      }
    }
  }
}

// The bytes told of a copy, each telling on its own.
class ToldBytes final : public CopyProgress {
 public:
  // Each report is kept as one entry, so the test can count the reports as well as add them.
  void Copied(std::uint64_t bytes) override { Told.push_back(bytes); }
  void Syncing() override {}
  void Synced() override {}
  std::uint64_t Sum() const {
    std::uint64_t sum = 0;
    for (const std::uint64_t bytes : Told) {
      sum += bytes;
    }
    return sum;
  }
  std::vector<std::uint64_t> Told;
};

TEST_F(CopyData, TellsTheBytesAsTheyGoHolesAmongThem) {
  // A file of 40 MiB moves the count more than once while it is copied, by every call, dense or
  // with holes, which count as done as they are passed over.
  const std::size_t size = 40 << 20;
  const std::string dense = Memory() / "dense";
  testing::WriteFile(dense, VariedBytes(size, 7));
  const std::string sparse = Memory() / "sparse";
  testing::WriteSparse(sparse, static_cast<off_t>(size),
                       {{0, VariedBytes(8192, 8)}, {20 << 20, VariedBytes(70000)}});
  int number = 0;
  for (const std::string& source : {dense, sparse}) {
    for (const DataCall first :
         {DataCall::CopyFileRange, DataCall::SendFile, DataCall::ReadWrite}) {
      const std::string what = source + ", " + NameOf(first) + " first";
      const std::string target = Disk() / ("told-" + std::to_string(number++));
      const UniqueDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
      const UniqueDescriptor to(
          ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      ToldBytes told;

      const posix::DataCopy copy =
          posix::CopyData(from.Get(), to.Get(), StatxOf(source), first, &told);

      ASSERT_EQ(copy.Error, 0) << what;
      // 40 MiB with no step above 16 MiB needs at least three reports, e.g. 16 + 16 + 8 MiB; the
      // step limit is checked on the dense file only.
      EXPECT_EQ(told.Sum(), size) << what;
      EXPECT_GE(told.Told.size(), 3u) << what;
      if (source == dense) {
        for (const std::uint64_t bytes : told.Told) {
          EXPECT_LE(bytes, std::uint64_t{16} << 20) << what;
        }
      }
      EXPECT_TRUE(ContentOf(target) == ContentOf(source)) << what;
    }
  }
}

TEST_F(CopyData, AReadErrorIsTheSources) {
  // A source descriptor open for writing only cannot be read by any of the calls.
  const std::string source = Memory() / "source";
  testing::WriteFile(source, "content");
  const UniqueDescriptor from(::open(source.c_str(), O_WRONLY | O_CLOEXEC));
  const UniqueDescriptor to(
      ::open((Disk() / "target").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));

  const posix::DataCopy copy = posix::CopyData(from.Get(), to.Get(), StatxOf(source));

  // The open mode, not the content, makes every call fail with EBADF; the outcome must lay the
  // error on the source and name read/write as the way used.
  EXPECT_EQ(copy.Error, EBADF);
  EXPECT_TRUE(copy.SourceFailed);
  EXPECT_EQ(copy.Used, DataCall::ReadWrite);
}

}  // namespace
}  // namespace velmora
