#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"
#include "file_access.h"
#include "platform/posix/test_files.h"

// velmora-rename -r on folder trees in a temporary folder. The program runs with
// TZ=Europe/Berlin and LC_ALL=C.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::TempFolder;

const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);

CommandResult RunRename(std::vector<std::string> args, const std::string& input = {},
                        void (*inChild)() = nullptr) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args), input, {}, inChild);
}

// Each file gets its own second from kJan5 on, so its new name tells which file it was.
class VelmoraRenameRecursive : public ::testing::Test {
 protected:
  void Make(const std::string& relative, int second) {
    const std::string path = folder / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    MakeFile(path, kJan5 + second);
  }
  // "OLD -> NEW" for a file of Make, renamed with the pattern "ss" and its extension.
  std::string Renamed(const std::string& relative, int second, const char* extension) const {
    const std::string path = folder / relative;
    const std::string parent = std::filesystem::path(path).parent_path().string();
    char name[16];
    std::snprintf(name, sizeof name, "%02d", 7 + second);
    return path + " -> " + parent + "/" + name + extension + "\n";
  }

  TempFolder folder;
};

TEST_F(VelmoraRenameRecursive, WalksDepthFirstInByteOrderOfTheNames) {
  Make("tree/b.jpg", 1);
  Make("tree/a/z.jpg", 2);
  Make("tree/a/deep/m.png", 3);
  Make("tree/B.jpg", 4);     // 'B' sorts before 'a'
  Make("tree/\xe9.jpg", 5);  // a byte above ASCII sorts last
  Make("tree/a/notes.txt", 6);
  Make("tree/a-b/c.jpg", 7);  // "a" sorts before "a-b": the whole of a comes first
  Make("single.jpg", 8);

  const CommandResult result =
      RunRename({"-r", "--pattern", "ss", folder / "tree", folder / "single.jpg"});

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out,
            Renamed("tree/B.jpg", 4, ".jpg") + Renamed("tree/a/deep/m.png", 3, ".png") +
                Renamed("tree/a/z.jpg", 2, ".jpg") + Renamed("tree/a-b/c.jpg", 7, ".jpg") +
                Renamed("tree/b.jpg", 1, ".jpg") + Renamed("tree/\xe9.jpg", 5, ".jpg") +
                Renamed("single.jpg", 8, ".jpg") + "7 renamed, 0 kept, 1 passed over\n");
  EXPECT_EQ(result.Err, "");
}

TEST_F(VelmoraRenameRecursive, SymbolicLinksToFoldersAreNotFollowedAndNothingTwice) {
  Make("tree/photo.jpg", 1);
  Make("elsewhere/outside.jpg", 2);
  Make("tree/sub/inner.jpg", 3);
  std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "tree/link");
  std::filesystem::create_directory_symlink(folder / "tree", folder / "tree/sub/loop.jpg");
  std::filesystem::create_symlink(folder / "elsewhere/outside.jpg", folder / "tree/to-file.jpg");
  // The same tree again, by another path and through a list: nothing in it is visited twice.
  testing::WriteFile(folder / "list", folder / "tree/sub\n");

  const CommandResult result = RunRename({"-r", "--pattern", "ss", folder / "tree",
                                          folder / "tree/./", "--files-from", folder / "list"});

  EXPECT_EQ(result.Status, 0);
  // The link to a file is handled as a listed one: its target's stamp names the link itself.
  EXPECT_EQ(result.Out, Renamed("tree/photo.jpg", 1, ".jpg") +
                            Renamed("tree/sub/inner.jpg", 3, ".jpg") +
                            folder / "tree/to-file.jpg -> " + folder / "tree/09.jpg\n" +
                            "3 renamed, 1 kept, 1 passed over\n");
  EXPECT_EQ(result.Err, "velmora-rename: kept " + folder / "tree/sub/loop.jpg: Is a directory\n");
  EXPECT_EQ(NamesIn(folder / "elsewhere"), (std::vector<std::string>{"outside.jpg"}));
}

TEST_F(VelmoraRenameRecursive, WithoutTheOptionAFolderIsPassedOverAsBefore) {
  Make("tree/photo.jpg", 1);
  Make("tree.jpg/inner.jpg", 2);
  const CommandResult result = RunRename({folder / "tree", folder / "tree.jpg"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, "0 renamed, 1 kept, 1 passed over\n");
  EXPECT_EQ(result.Err, "velmora-rename: kept " + folder / "tree.jpg: Is a directory\n");
}

TEST_F(VelmoraRenameRecursive, AFolderThatCannotBeReadIsNamedAndTheRestGoesOn) {
  Make("tree/a.jpg", 1);
  Make("tree/locked/hidden.jpg", 2);
  Make("tree/z.jpg", 3);
  ASSERT_EQ(::chmod((folder / "tree/locked").c_str(), 0), 0);
  const bool unreadable = testing::UnreadableWithoutOverride(folder / "tree/locked");
  if (!unreadable) {
    ::chmod((folder / "tree/locked").c_str(), 0700);
    GTEST_SKIP() << "a folder of mode 000 stays readable here, even without the capabilities "
                    "that override file permissions";
  }

  const CommandResult result = RunRename({"-r", "--pattern", "ss", "--dry-run", folder / "tree"},
                                         {}, testing::DropFileAccessOverride);
  const CommandResult real =
      RunRename({"-r", "--pattern", "ss", folder / "tree"}, {}, testing::DropFileAccessOverride);
  ::chmod((folder / "tree/locked").c_str(), 0700);

  const std::string renamed = Renamed("tree/a.jpg", 1, ".jpg") + Renamed("tree/z.jpg", 3, ".jpg");
  const std::string named =
      "velmora-rename: cannot read the folder " + folder / "tree/locked" + ": Permission denied\n";
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, renamed + "2 to rename, 0 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(result.Err, named);
  EXPECT_EQ(real.Status, 0);
  EXPECT_EQ(real.Out, renamed + "2 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(real.Err, named);
  EXPECT_EQ(NamesIn(folder / "tree/locked"), (std::vector<std::string>{"hidden.jpg"}));
}

}  // namespace
}  // namespace velmora
