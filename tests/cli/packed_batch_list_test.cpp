/*
 * Checks that PackedBatchList hands back each appended path by index, byte for byte, including a
 * zero byte, line breaks, the empty path and one path of 3 MiB. Clear must empty it and leave it
 * ready for new entries.
 */
#include "cli/packed_batch_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::cli {
namespace {

TEST(PackedBatchList, GivesBackEveryPathByteForByteInOrder) {
  const std::vector<std::string> paths = {
      "/a/b.jpg",
      std::string("zero\0byte", 9),
      "new\nline\r",
      "",
      std::string(3 << 20, 'x'),  // longer than a block
      "after the long one",
  };
  PackedBatchList list;
  // Enough entries to fill several blocks, each path among them.
  for (int round = 0; round < 20'000; ++round) {
    for (const std::string& path : paths) {
      // The 3 MiB path goes in during round 0 only, so the count is 5 × 20,000 + 1 = 100,001.
      if (path.size() < 1000 || round == 0) list.Append(path);
    }
  }
  ASSERT_EQ(list.Count(), 20'000U * 5 + 1);
  EXPECT_EQ(list.Entry(0), paths[0]);
  EXPECT_EQ(list.Entry(1), paths[1]);
  EXPECT_EQ(list.Entry(2), paths[2]);
  EXPECT_EQ(list.Entry(3), paths[3]);
  EXPECT_EQ(list.Entry(4), paths[4]);
  EXPECT_EQ(list.Entry(5), paths[5]);
  EXPECT_EQ(list.Entry(list.Count() - 1), paths[5]);
  // The last round skips the long path, so its entries end with paths 0, 1, 2, 3 and 5, and the
  // fourth from the end is paths[1].
  EXPECT_EQ(list.Entry(list.Count() - 4), paths[1]);
  // An index equal to Count is past the end.
  EXPECT_THROW(list.Entry(list.Count()), std::out_of_range);

  list.Clear();
  EXPECT_EQ(list.Count(), 0U);
  list.Append("again");
  EXPECT_EQ(list.Entry(0), "again");
}

}  // namespace
}  // namespace velmora::cli
