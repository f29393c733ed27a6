#include "cli/kept_line_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// The stream buffer that keeps a line of what it hands on: the stream gets every byte as it
// came, in whatever pieces, and the kept line is the same whatever the pieces.

namespace velmora::cli {
namespace {

struct LineCase {
  const char* Name;
  std::vector<std::string> Pieces;
  std::string First;
  std::string Last;
};

const LineCase kCases[] = {
    {"nothing", {}, "", ""},
    {"an unended line", {"abc"}, "abc", ""},
    {"one line", {"abc\n"}, "abc", "abc"},
    {"lines in one piece", {"a\nb\nc\n"}, "a", "c"},
    {"a line across pieces", {"a", "b", "\nc", "d", "e\n", "f"}, "ab", "cde"},
    {"a piece that is one line end", {"x\n", "yz", "\n", "\n"}, "x", ""},
    {"a report's pieces",
     {"a -> b\nc -> d\n", "e -> f\n", "3 renamed, 0 kept, 0 passed over\n"},
     "a -> b",
     "3 renamed, 0 kept, 0 passed over"},
    {"bytes of every kind",
     {std::string("\xFF\0\r", 3), "\n\t"},
     std::string("\xFF\0\r", 3),
     std::string("\xFF\0\r", 3)},
};

TEST(KeptLineBuffer, PassesEveryByteOnAndKeepsTheFirstOrTheLastLine) {
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::ostringstream firstTarget;
    std::ostringstream lastTarget;
    KeptLineBuffer first(*firstTarget.rdbuf(), KeptLineBuffer::Kept::First);
    KeptLineBuffer last(*lastTarget.rdbuf(), KeptLineBuffer::Kept::Last);
    std::ostream firstStream(&first);
    std::ostream lastStream(&last);
    std::string all;
    for (const std::string& piece : c.Pieces) {
      firstStream.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      // A byte at a time, as an insertion of one character comes.
      for (const char byte : piece) {
        lastStream << byte;
      }
      all += piece;
    }
    EXPECT_EQ(firstTarget.str(), all);
    EXPECT_EQ(lastTarget.str(), all);
    EXPECT_EQ(first.Line(), c.First);
    EXPECT_EQ(last.Line(), c.Last);
  }
}

TEST(KeptLineBuffer, AFlushReachesTheStreamItHandsOnTo) {
  std::stringbuf target;
  KeptLineBuffer kept(target, KeptLineBuffer::Kept::Last);
  std::ostream stream(&kept);
  stream << "12 renamed" << std::flush;
  EXPECT_EQ(target.str(), "12 renamed");
  EXPECT_TRUE(stream.good());
}

}  // namespace
}  // namespace velmora::cli
