/*
 * Tests posix::SameContent, which compares two named files, or an open descriptor and a named
 * file, and answers Different, Same or OneFile, or an empty optional with the reason left in
 * whyNot. In every comparison one file sits in the tmpfs folder and the other in the disk folder
 * from AcrossFileSystems. The pairs differ in size, or have equal size and differ in one byte at
 * the start, at the end or past the first megabyte. A hard link and the very same name must both
 * give OneFile, and a name that is no regular file must be refused from either side with a fixed
 * message.
 */
#include "platform/posix/transfer/same_content.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/test_files.h"
#include "platform/posix/two_file_systems.h"

// Whether a taken name holds a duplicate: real files, one on tmpfs and one on the disk.

namespace velmora {
namespace {

using posix::ContentMatch;
using testing::VariedBytes;
using testing::WriteFile;

// Gives each enumerator a string so a failed EXPECT_EQ prints readable names; "?" covers any value
// outside the three cases.
const char* NameOf(ContentMatch match) {
  switch (match) {
    case ContentMatch::Different:
      return "different";
    case ContentMatch::Same:
      return "same";
    case ContentMatch::OneFile:
      return "one file";
  }
  return "?";
}

struct Pair {
  const char* Name;
  std::string A;
  std::string B;
  ContentMatch Want;
};

// Takes bytes by value and toggles the lowest bit of the byte at `at`, so the result keeps its
// size and differs from the input in that one byte only; `at` must be below bytes.size().
std::string WithByteFlipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

class SameContent : public testing::AcrossFileSystems {};

TEST_F(SameContent, SizesFirstThenBytes) {
  // 3 << 20 is 3,145,728 bytes, so the flip at (1 << 20) + 3 = 1,048,579 lies past the first
  // megabyte and well before the end.
  const std::string large = VariedBytes(3 << 20);
  const Pair pairs[] = {
      {"3 MiB, equal", large, large, ContentMatch::Same},
      {"3 MiB, the last byte differs", large, WithByteFlipped(large, large.size() - 1),
       ContentMatch::Different},
      {"3 MiB, the first byte differs", large, WithByteFlipped(large, 0), ContentMatch::Different},
      {"3 MiB, a byte past the first megabyte differs", large,
       WithByteFlipped(large, (1 << 20) + 3), ContentMatch::Different},
      {"sizes differ by a byte", large, large + "x", ContentMatch::Different},
      {"sizes differ, same start", "content", "contents", ContentMatch::Different},
      {"small, equal", "content", "content", ContentMatch::Same},
      {"both empty", "", "", ContentMatch::Same},
  };
  // number gives each pair its own a-N and b-N names, so files from earlier pairs never collide
  // with later ones.
  int number = 0;
  for (const Pair& pair : pairs) {
    const std::string a = Memory() / ("a-" + std::to_string(number));
    const std::string b = Disk() / ("b-" + std::to_string(number++));
    WriteFile(a, pair.A);
    WriteFile(b, pair.B);
    std::string whyNot;

    // AT_FDCWD resolves both names relative to the current directory; the paths are absolute in
    // any case.
    const auto byNames = posix::SameContent(posix::PathAt{AT_FDCWD, a.c_str()},
                                            posix::PathAt{AT_FDCWD, b.c_str()}, whyNot);
    ASSERT_TRUE(byNames.has_value()) << pair.Name << ": " << whyNot;
    EXPECT_EQ(NameOf(*byNames), NameOf(pair.Want)) << pair.Name;

    // Opens the tmpfs file itself so the descriptor form is checked against the same expected
    // answer as the name form.
    const posix::UniqueDescriptor opened(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
    const auto byDescriptor =
        posix::SameContent(opened.Get(), posix::PathAt{AT_FDCWD, b.c_str()}, whyNot);
    ASSERT_TRUE(byDescriptor.has_value()) << pair.Name << ": " << whyNot;
    EXPECT_EQ(NameOf(*byDescriptor), NameOf(pair.Want)) << pair.Name;
    // The batch's descriptor is read at offsets: its own offset stays.
    EXPECT_EQ(::lseek(opened.Get(), 0, SEEK_CUR), 0) << pair.Name;
  }
}

TEST_F(SameContent, OneFileUnderTwoNamesIsToldApart) {
  const std::string a = Disk() / "a";
  WriteFile(a, "content");
  // Both names now refer to one inode; the loop checks the link and also the very same name given
  // twice.
  std::filesystem::create_hard_link(a, Disk() / "b");
  std::string whyNot;
  for (const std::string& b : {Disk() / "b", a}) {
    const auto match = posix::SameContent(posix::PathAt{AT_FDCWD, a.c_str()},
                                          posix::PathAt{AT_FDCWD, b.c_str()}, whyNot);
    ASSERT_TRUE(match.has_value()) << whyNot;
    EXPECT_EQ(NameOf(*match), NameOf(ContentMatch::OneFile)) << b;
  }
}

struct Refused {
  const char* Name;
  // Reason is the exact whyNot text expected from both argument orders.
  const char* B;  // below the disk folder
  const char* Reason;
};

TEST_F(SameContent, WhatIsNoRegularFileSaysWhy) {
  const std::string a = Memory() / "a";
  WriteFile(a, "content");
  WriteFile(Disk() / "equal", "content");
  // The link's target has equal content, so the "not a regular file" refusal shows the link is not
  // followed to that target.
  std::filesystem::create_symlink(Disk() / "equal", Disk() / "link");
  std::filesystem::create_directory(Disk() / "folder");
  ASSERT_EQ(::mkfifo((Disk() / "fifo").c_str(), 0600), 0);
  const Refused cases[] = {
      {"missing", "missing", "No such file or directory"},
      {"link to an equal file", "link", "not a regular file"},
      {"folder", "folder", "Is a directory"},
      {"fifo", "fifo", "not a regular file"},
  };
  for (const Refused& c : cases) {
    const std::string b = Disk() / c.B;
    std::string whyNot;
    EXPECT_FALSE(posix::SameContent(posix::PathAt{AT_FDCWD, a.c_str()},
                                    posix::PathAt{AT_FDCWD, b.c_str()}, whyNot)
                     .has_value())
        << c.Name;
    EXPECT_EQ(whyNot, c.Reason) << c.Name;
    // Cleared so the swapped call's check cannot pass on text left over from the first call.
    whyNot.clear();
    EXPECT_FALSE(posix::SameContent(posix::PathAt{AT_FDCWD, b.c_str()},
                                    posix::PathAt{AT_FDCWD, a.c_str()}, whyNot)
                     .has_value())
        << c.Name;
    EXPECT_EQ(whyNot, c.Reason) << c.Name;
  }
}

}  // namespace
}  // namespace velmora
