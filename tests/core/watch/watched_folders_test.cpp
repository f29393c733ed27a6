/*
 * Checks how WatchedFolders joins paths and keeps ids, paths and inode identities in step when a
 * folder moves or a tree is removed. It also checks which names NewNames reports for a folder read
 * by listing. ChangedSince, which tests a file's change time against the last whole read, is
 * checked last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/watch/watched_folders.h"

namespace velmora::watch {
namespace {

using namespace std::chrono_literals;

// Every look shares device 1, so only the inode tells folders apart when Same matches a look to a
// folder.
FileLook FolderLook(std::uint64_t inode) {
  FileLook look;
  look.What = FileLook::Kind::Folder;
  look.Device = 1;
  look.Inode = inode;
  return look;
}

// Sorts the paths so the checks do not depend on the order ChildrenOf returns ids. Each id must
// still be found.
std::vector<std::string> PathsOf(WatchedFolders& folders, const std::vector<FolderId>& ids) {
  std::vector<std::string> paths;
  for (const FolderId id : ids) {
    paths.push_back(folders.Find(id)->Path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A trailing slash on the folder is not doubled, and an empty name still gets the separator.
TEST(WatchedFolders, PathsAreJoinedAsTheWalkJoinsThem) {
  EXPECT_EQ(WatchedFolders::Joined("in", "a.jpg"), "in/a.jpg");
  EXPECT_EQ(WatchedFolders::Joined("in/", "a.jpg"), "in/a.jpg");
  EXPECT_EQ(WatchedFolders::Joined("/", "in"), "/in");
  EXPECT_EQ(WatchedFolders::Joined("in", ""), "in/");
}

// "in/b-c" sorts between "in/b" and "in/b/x": a tree is not the run of paths after its root.
TEST(WatchedFolders, AFolderMovedWithinTheTreeTakesItsTreeAlongAndItsNeighboursStay) {
  WatchedFolders folders;
  const FolderId root = folders.Add(1, "in", FolderFeed::Events, true, FolderLook(10));
  const FolderId b = folders.Add(2, "in/b", FolderFeed::Events, false, FolderLook(11));
  const FolderId neighbour = folders.Add(3, "in/b-c", FolderFeed::Events, false, FolderLook(12));
  const FolderId below = folders.Add(4, "in/b/x", FolderFeed::Events, false, FolderLook(13));
  const FolderId deeper = folders.Add(5, "in/b/x/y", FolderFeed::Events, false, FolderLook(14));

  // Only direct children count: "in/b/x" lies below "in" but is not returned as its child.
  EXPECT_EQ(PathsOf(folders, folders.ChildrenOf("in")),
            (std::vector<std::string>{"in/b", "in/b-c"}));
  EXPECT_EQ(PathsOf(folders, folders.ChildrenOf("in/b")), std::vector<std::string>{"in/b/x"});
  EXPECT_EQ(folders.Same(FolderLook(13)), below);
  EXPECT_FALSE(folders.Same(FolderLook(99)));

  // Moving b under its neighbour rewrites the paths of b's whole tree, while "in/b-c" keeps its
  // own path. The old paths no longer resolve.
  folders.Moved(b, "in/b-c/b");
  EXPECT_EQ(folders.Find(b)->Path, "in/b-c/b");
  EXPECT_EQ(folders.Find(below)->Path, "in/b-c/b/x");
  EXPECT_EQ(folders.Find(deeper)->Path, "in/b-c/b/x/y");
  EXPECT_EQ(folders.Find(neighbour)->Path, "in/b-c");
  EXPECT_EQ(folders.AtPath("in/b-c/b/x"), below);
  EXPECT_FALSE(folders.AtPath("in/b/x"));

  const FolderId listed =
      folders.Add(std::nullopt, "in/b-c/b/x/share", FolderFeed::Listing, false, FolderLook(15));
  using Removed = WatchedFolders::Removed;
  // The removal pins this order, the paths' sorted order, with each entry carrying its feed. The
  // listed folder added inside the moved tree therefore comes between "x" and "x/y".
  EXPECT_EQ(folders.RemoveTree(neighbour), (std::vector<Removed>{{neighbour, FolderFeed::Events},
                                                                 {b, FolderFeed::Events},
                                                                 {below, FolderFeed::Events},
                                                                 {listed, FolderFeed::Listing},
                                                                 {deeper, FolderFeed::Events}}));
  EXPECT_EQ(folders.Count(), 1U);
  EXPECT_EQ(folders.Roots(), 1U);
  EXPECT_FALSE(folders.Same(FolderLook(11)));
  EXPECT_NE(folders.Find(root), nullptr);
}

TEST(WatchedFolders, AFolderListedAtIntervalsTakesOnlyItsNewNamesAsArrivals) {
  WatchedFolders folders;
  const FolderId id = folders.Add(std::nullopt, "share", FolderFeed::Listing, true, FolderLook(1));
  WatchedFolders::Folder& share = *folders.Find(id);
  // NewNames returns indexes into the given listing for names the folder's previous listing
  // lacked. {a, b} gives {0, 1}, then {b, a} gives none, {c, a} gives {0}, and {a, b, c} gives
  // {1}, because b was missing from the listing before.
  EXPECT_EQ(WatchedFolders::NewNames(share, {"a.jpg", "b.jpg"}), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(WatchedFolders::NewNames(share, {"b.jpg", "a.jpg"}).empty());
  // A name that went and came back is new again.
  EXPECT_EQ(WatchedFolders::NewNames(share, {"c.jpg", "a.jpg"}), std::vector<std::size_t>{0});
  EXPECT_EQ(WatchedFolders::NewNames(share, {"a.jpg", "b.jpg", "c.jpg"}),
            std::vector<std::size_t>{1});
}

TEST(WatchedFolders, AfterAnOverflowTheFilesChangedSinceTheLastWholeReadAreArrivals) {
  const auto changedAt = [](std::chrono::nanoseconds at) {
    FileLook look;
    look.What = FileLook::Kind::File;
    look.Changed = at;
    return look;
  };
  const WallTime lastRead = 1'700'000'000s;
  // A change stamped at the read itself counts. One stamped 1.9 s before still counts, and one
  // stamped 3 s before does not.
  EXPECT_TRUE(ChangedSince(changedAt(lastRead + 3s), lastRead));
  EXPECT_TRUE(ChangedSince(changedAt(lastRead), lastRead));
  // A coarse clock may stamp a change a little before the read that began after it, FAT's by up
  // to two seconds.
  EXPECT_TRUE(ChangedSince(changedAt(lastRead - 1900ms), lastRead));
  EXPECT_FALSE(ChangedSince(changedAt(lastRead - 3s), lastRead));
}

}  // namespace
}  // namespace velmora::watch
