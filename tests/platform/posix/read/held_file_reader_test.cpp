/*
 * Tests HeldFileReader on descriptors opened in a temporary folder. ReadHead reads up to
 * kHeadBytes from the start. ReadAt serves later reads from that head, from one block read after
 * it, or straight from the file for large reads. BytesRead totals what the system handed over, and
 * the fixture closes every descriptor it opens.
 */
#include "platform/posix/read/held_file_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/test_files.h"

namespace velmora {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Bytes that tell their own offsets apart: byte i is i * 7 mod 251.
std::string Counting(std::size_t size) {
  // 251 is prime and 7 is not a multiple of it, so the pattern repeats only every 251 bytes; for
  // example, byte 36 is 252 mod 251, that is 1.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i * 7 % 251);
  }
  return bytes;
}

class HeldFileReaderTest : public ::testing::Test {
 protected:
  // A failed open still returns, as -1, after EXPECT_GE records it; every descriptor is kept for
  // the destructor to close.
  int Open(const std::string& name, const std::string& content) {
    WriteFile(folder / name, content);
    const int descriptor = ::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0);
    descriptors.push_back(descriptor);
    return descriptor;
  }
  ~HeldFileReaderTest() override {
    for (const int descriptor : descriptors) {
      ::close(descriptor);
    }
  }
  TempFolder folder;
  std::vector<int> descriptors;
};

TEST_F(HeldFileReaderTest, ASmallFileIsReadWholeInOneRead) {
  const std::string content = Counting(525);
  posix::HeldFileReader file(Open("small", content));
  std::string whyNot;
  // All 525 bytes fit in the head, so no later read asks the system for more and BytesRead stays
  // 525. Past the end, even at 2^62, ReadAt gives 0.
  ASSERT_TRUE(file.ReadHead(whyNot)) << whyNot;
  EXPECT_EQ(file.Head(), content);
  EXPECT_EQ(file.Size(whyNot), std::optional<std::uint64_t>(525));
  char tail[100] = {};
  EXPECT_EQ(file.ReadAt(500, tail, sizeof tail), 25);
  EXPECT_EQ(std::string(tail, 25), content.substr(500));
  EXPECT_EQ(file.ReadAt(525, tail, sizeof tail), 0);
  EXPECT_EQ(file.ReadAt(std::uint64_t{1} << 62, tail, sizeof tail), 0);
  EXPECT_EQ(file.BytesRead(), 525U);
}

TEST_F(HeldFileReaderTest, ALargeFileIsReadWhereAskedAndNoOffsetMoves) {
  const std::string content = Counting(200 * 1024);
  const int descriptor = Open("large", content);
  // Moving the file position to 77 first shows that the reader reads at its own offsets; the
  // position is checked unchanged after all the reads.
  ASSERT_EQ(::lseek(descriptor, 77, SEEK_SET), 77);
  posix::HeldFileReader file(descriptor);
  std::string whyNot;
  ASSERT_TRUE(file.ReadHead(whyNot)) << whyNot;
  EXPECT_EQ(file.Head().size(), posix::HeldFileReader::kHeadBytes);
  EXPECT_EQ(file.Size(whyNot), std::optional<std::uint64_t>(content.size()));
  struct Read {
    std::uint64_t Offset;
    std::size_t Count;
    std::uint64_t BytesReadAfter;  // what the system has handed over by then, in all
  };
  constexpr std::uint64_t kHead = posix::HeldFileReader::kHeadBytes;
  constexpr std::uint64_t kBlock = posix::HeldFileReader::kBlockBytes;
  // A read 5 bytes before the head's end fetches one block after the head, adding kBlock to the
  // total, and a read inside that block adds nothing. The 20000 bytes at 100000 add exactly 20000,
  // and 50 bytes asked for 10 before the end give 10 and add 10.
  const Read reads[] = {
      {10, 100, kHead},                                        // in the head
      {kHead - 5, 10, kHead + kBlock},                         // across its end: a block after it
      {kHead + 100, 1, kHead + kBlock},                        // in that block
      {100000, 20000, kHead + kBlock + 20000},                 // large: read as it is
      {content.size() - 10, 50, kHead + kBlock + 20000 + 10},  // the end
  };
  for (const Read& read : reads) {
    std::string into(read.Count, '\0');
    const std::int64_t got = file.ReadAt(read.Offset, into.data(), into.size());
    const std::string expected = content.substr(read.Offset, read.Count);
    ASSERT_EQ(got, static_cast<std::int64_t>(expected.size())) << read.Offset;
    EXPECT_EQ(into.substr(0, expected.size()), expected) << read.Offset;
    EXPECT_EQ(file.BytesRead(), read.BytesReadAfter) << read.Offset;
  }
  EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 77);

  // A reader made anew for another file keeps its memory, not what it knew of the first.
  const std::string other = Counting(40);
  // Reset on a new descriptor starts BytesRead again: 40, the whole of the new file.
  file.Reset(Open("other", other));
  ASSERT_TRUE(file.ReadHead(whyNot)) << whyNot;
  EXPECT_EQ(file.Head(), other);
  EXPECT_EQ(file.BytesRead(), 40U);
}

TEST_F(HeldFileReaderTest, WhatCannotBeReadSaysWhy) {
  const int folderDescriptor = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folderDescriptor, 0);
  descriptors.push_back(folderDescriptor);
  posix::HeldFileReader file(folderDescriptor);
  std::string whyNot;
  EXPECT_FALSE(file.ReadHead(whyNot));
  // Failures carry the system's error text in whyNot, both for a folder and for a descriptor of
  // -1.
  EXPECT_EQ(whyNot, "Is a directory");

  posix::HeldFileReader closed(-1);
  EXPECT_FALSE(closed.ReadHead(whyNot));
  EXPECT_EQ(whyNot, "Bad file descriptor");
}

}  // namespace
}  // namespace velmora
