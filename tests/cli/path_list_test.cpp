#include "cli/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::cli {
namespace {

std::vector<std::string> EntriesOf(const PackedBatchList& list) {
  std::vector<std::string> entries;
  for (std::size_t index = 0; index < list.Count(); ++index) {
    entries.push_back(list.Entry(index));
  }
  return entries;
}

// The list read in pieces of the given sizes, the last one taking the rest.
std::vector<std::string> Read(const std::string& text, char separator,
                              const std::vector<std::size_t>& sizes) {
  PackedBatchList list;
  PathListReader reader(separator, list);
  std::size_t at = 0;
  for (const std::size_t size : sizes) {
    reader.Take(std::string_view(text).substr(at, size));
    at += std::min(size, text.size() - at);
  }
  reader.Take(std::string_view(text).substr(at));
  reader.End();
  return EntriesOf(list);
}

struct ListCase {
  std::string Text;
  char Separator;
  std::vector<std::string> Paths;
};

TEST(PathListReader, CutsTheListIntoPathsWhereverThePiecesEnd) {
  const ListCase cases[] = {
      {"/a/b.jpg\nc d.png\n", '\n', {"/a/b.jpg", "c d.png"}},
      // Empty paths are passed over; a carriage return is part of its path; the last path needs
      // no separator after it.
      {"\n\na.jpg\r\n\nb.jpg", '\n', {"a.jpg\r", "b.jpg"}},
      {std::string("new\nline.jpg\0\0caf\xe9.png\0", 22), '\0', {"new\nline.jpg", "caf\xe9.png"}},
      {"", '\n', {}},
      {"\n", '\n', {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Text));
    EXPECT_EQ(Read(c.Text, c.Separator, {}), c.Paths);
    // Two pieces, split at every byte.
    for (std::size_t split = 0; split <= c.Text.size(); ++split) {
      EXPECT_EQ(Read(c.Text, c.Separator, {split}), c.Paths) << "split at " << split;
    }
    // A byte a piece.
    EXPECT_EQ(Read(c.Text, c.Separator, std::vector<std::size_t>(c.Text.size(), 1)), c.Paths);
  }
}

TEST(PathListReader, APathLongerThanManyPiecesComesWhole) {
  const std::string longPath(200'000, 'x');
  const std::string text = "a\n" + longPath + "\nb\n";
  EXPECT_EQ(Read(text, '\n', std::vector<std::size_t>(8, 65'536)),
            (std::vector<std::string>{"a", longPath, "b"}));
}

TEST(PathListReader, APathLongerThanTheLongestStopsTheReaderAtItsLine) {
  struct LimitCase {
    const char* Name;
    std::string Text;
    std::size_t TooLong;  // the line, 0 for none
    std::vector<std::string> Paths;
  };
  const LimitCase cases[] = {
      {"as long as can be", "abcd\n\nefgh", 0, {"abcd", "efgh"}},
      {"a byte more, past an empty line", "abcd\n\nabcde\nf\n", 3, {"abcd"}},
      {"no separator ever", std::string(64, '\0'), 1, {}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::size_t piece : {c.Text.size(), std::size_t{1}, std::size_t{3}}) {
      PackedBatchList list;
      PathListReader reader('\n', list, 4);
      bool taking = true;
      for (std::size_t at = 0; at < c.Text.size() && taking; at += piece) {
        taking = reader.Take(std::string_view(c.Text).substr(at, piece));
      }
      reader.End();
      EXPECT_EQ(reader.TooLong(), c.TooLong) << "pieces of " << piece;
      EXPECT_EQ(EntriesOf(list), c.Paths) << "pieces of " << piece;
      // Once a path is too long, nothing after it is wanted.
      EXPECT_EQ(taking, c.TooLong == 0) << "pieces of " << piece;
      EXPECT_FALSE(c.TooLong != 0 && reader.Take("more\n")) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace velmora::cli
