/*
 * Checks FolderOf against a table of paths, naming the path of any case that fails.
 */
#include "platform/posix/base/c_path.h"

#include <gtest/gtest.h>

namespace velmora::posix {
namespace {

TEST(FolderOf, IsWhatStandsBeforeTheLastSlashAsTheCallsTakeIt) {
  struct Case {
    const char* Path;
    const char* Folder;
  };
  // A trailing slash is dropped first ("a/b/" gives "a/b"), and a path with no slash, or an empty
  // one, gives ".".
  const Case cases[] = {
      {"a/b", "a"},   {"a/b/c.jpg", "a/b"}, {"b", "."},      {"/b", "/"},
      {"/a/b", "/a"}, {"a//b", "a/"},       {"a/b/", "a/b"}, {"", "."},
      {"/", "/"},     {"./b", "."},         {"../b", ".."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderOf(c.Path), c.Folder) << c.Path;
  }
}

}  // namespace
}  // namespace velmora::posix
