/*
 * Tests how velmora-rename moves files that belong together. Sidecars such as .xmp follow the file
 * whose whole name or stem they share, --pair gives files of one stem a single name, and a camera
 * clip takes its companion files along. The Groups fixture lays out a card in folder and builds
 * arguments that end with that folder and record into a journal under state. The other tests make
 * their own folders. All checks are on the program's exit status, its streams, the names left in
 * the folder and the files' contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "platform/posix/test_files.h"

// Sidecars and pairs through the real velmora-rename: a dry run shows every move of a group, the
// closing count counts every file, and --undo puts a whole group back.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);
// The default name of a file stamped kJan5. A file stamped kJan5 + 1 is named 20240105090308.
const std::string kJan5Name = "20240105090307";

CommandResult RunRename(std::vector<std::string> args) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args));
}

class Groups : public ::testing::Test {
 protected:
  // A camera's card: a raw with its JPEG and the raw's edits, and a shot without its raw.
  void SetUp() override {
    MakeFile(folder / "DSC_1.NEF", kJan5, "raw");
    MakeFile(folder / "DSC_1.JPG", kJan5, "jpeg");
    // This sidecar is named after the whole file name: DSC_1.NEF plus .xmp.
    MakeFile(folder / "DSC_1.NEF.xmp", kJan5, "raw edits");
    // One second later than DSC_1, so it gets a name of its own, 20240105090308.
    MakeFile(folder / "DSC_2.JPG", kJan5 + 1, "second jpeg");
    // This sidecar is named after the stem. As there is no DSC_2.NEF, it goes with DSC_2.JPG.
    MakeFile(folder / "DSC_2.xmp", kJan5 + 1, "second edits");
  }
  std::vector<std::string> Args(std::vector<std::string> more) const {
    // Only JPG and NEF are listed, so the xmp files move only as sidecars. The folder is pushed
    // last, after each test's own options.
    std::vector<std::string> args = {"--journal", journal, "--extensions", "JPG,NEF", "-r"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(folder.Path());
    return args;
  }

  TempFolder folder;
  TempFolder state;
  // Built from state, so it must stay declared after state: members are initialised in the order
  // they are declared.
  const std::string journal = state / "journal";
};

TEST_F(Groups, DryRunShowsEveryMoveAndChangesNothing) {
  const std::vector<std::string> before = NamesIn(folder.Path());

  const CommandResult result = RunRename(Args({"--pair", "--dry-run"}));

  EXPECT_EQ(result.Status, 0) << result.Err;
  const std::string one = folder / kJan5Name;
  const std::string two = folder / "20240105090308";
  // With --pair, DSC_1.JPG and DSC_1.NEF share one name, and the raw's sidecar keeps its double
  // extension .NEF.xmp. The dry run's count includes the sidecars, 5 in all.
  EXPECT_EQ(result.Out, folder / "DSC_1.JPG -> " + one + ".JPG\n" +  //
                            folder / "DSC_1.NEF -> " + one + ".NEF\n" +
                            folder / "DSC_1.NEF.xmp -> " + one + ".NEF.xmp\n" +
                            folder / "DSC_2.JPG -> " + two + ".JPG\n" + folder / "DSC_2.xmp -> " +
                            two + ".xmp\n" + "5 to rename, 0 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(NamesIn(folder.Path()), before);
}

TEST_F(Groups, UndoPutsEveryGroupBack) {
  const std::vector<std::string> before = NamesIn(folder.Path());

  const CommandResult run = RunRename(Args({"--pair"}));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(
      NamesIn(folder.Path()),
      (std::vector<std::string>{kJan5Name + ".JPG", kJan5Name + ".NEF", kJan5Name + ".NEF.xmp",
                                "20240105090308.JPG", "20240105090308.xmp"}));
  // The sidecar moved with its content, not just under a new name.
  EXPECT_EQ(ReadFile(folder / (kJan5Name + ".NEF.xmp")), "raw edits");

  // The undo needs only the journal; its one run brings all five files back.
  const CommandResult undo = RunRename({"--journal", journal, "--undo"});

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(NamesIn(folder.Path()), before);
  EXPECT_EQ(ReadFile(folder / "DSC_2.xmp"), "second edits");
}

TEST_F(Groups, SidecarsCanBeTurnedOff) {
  // --sidecars with an empty value turns sidecars off.
  const CommandResult result = RunRename(Args({"--sidecars", ""}));

  EXPECT_EQ(result.Status, 0) << result.Err;
  // The two xmp files stay; without --pair each file is named after its own stamp.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".JPG", kJan5Name + ".NEF", "20240105090308.JPG",
                                      "DSC_1.NEF.xmp", "DSC_2.xmp"}));
  // rfind from size() - 2 skips the final newline and finds the one before it, so only the last
  // line, the count, is compared. The 2 passed over are the xmp files.
  EXPECT_EQ(result.Out.substr(result.Out.rfind('\n', result.Out.size() - 2) + 1),
            "3 renamed, 0 kept, 2 passed over\n");
}

TEST(ListedSidecars, ASidecarOfAnExtensionOfTheListGoesWithItsFileInAnyOrderAndSoDoesItsDryRun) {
  // A.xmp is both a file of the list and A.jpg's sidecar; A.jpg.xmp is A.jpg's, never listed.
  struct OrderCase {
    const char* Name;
    std::vector<std::string> Listed;
    std::vector<std::pair<std::string, std::string>> Moves;
  };
  const std::string photo = kJan5Name;
  // 20240105090310 is the name of A.xmp's own stamp, kJan5 + 3. It is used only when A.xmp is
  // given without A.jpg.
  const std::string own = "20240105090310";  // A.xmp's own stamp
  const OrderCase cases[] = {
      {"the sidecar first",
       {"A.xmp", "A.jpg"},
       {{"A.jpg", photo + ".jpg"}, {"A.jpg.xmp", photo + ".jpg.xmp"}, {"A.xmp", photo + ".xmp"}}},
      {"the sidecar after its file",
       {"A.jpg", "A.xmp"},
       {{"A.jpg", photo + ".jpg"}, {"A.jpg.xmp", photo + ".jpg.xmp"}, {"A.xmp", photo + ".xmp"}}},
      {"the sidecar alone", {"A.xmp"}, {{"A.xmp", own + ".xmp"}}},
  };
  for (const OrderCase& c : cases) {
    for (const bool dryRun : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (dryRun ? ", dry run" : ""));
      TempFolder card;
      TempFolder state;
      MakeFile(card / "A.jpg", kJan5, "photo");
      MakeFile(card / "A.jpg.xmp", kJan5 + 1, "name sidecar");
      MakeFile(card / "A.xmp", kJan5 + 3, "stem sidecar");
      // xmp is in the list, so A.xmp is a file in its own right whenever A.jpg is not given.
      std::vector<std::string> args = {"--journal", state / "journal", "--extensions", "jpg,xmp"};
      if (dryRun) {
        args.push_back("--dry-run");
      }
      for (const std::string& name : c.Listed) {
        args.push_back(card / name);
      }
      std::string out;
      for (const auto& [from, to] : c.Moves) {
        out += card / from + " -> " + card / to + "\n";
      }
      out +=
          std::to_string(c.Moves.size()) + (dryRun ? " to rename, 0 kept, 0 passed over (dry run)\n"
                                                   : " renamed, 0 kept, 0 passed over\n");

      const CommandResult result = RunRename(args);

      EXPECT_EQ(result.Status, 0) << result.Err;
      EXPECT_EQ(result.Out, out);
      EXPECT_EQ(result.Err, "");
      // In the runs that renamed both, this checks that A.xmp took A.jpg's stamp and not its own.
      if (!dryRun && c.Moves.size() == 3) {
        EXPECT_EQ(ReadFile(card / (photo + ".xmp")), "stem sidecar");
      }
    }
  }
}

// IMG.xmp fits both files given. It follows IMG.jpg, which was listed first, and a warning on
// standard error says so, yet the status stays 0. IMG.png gets its own stamp, kJan5 + 1.
TEST(SharedStems, ASidecarThatFitsTwoFilesFollowsTheFirstAndSaysSo) {
  TempFolder card;
  TempFolder state;
  MakeFile(card / "IMG.jpg", kJan5, "photo");
  MakeFile(card / "IMG.png", kJan5 + 1, "screenshot");
  MakeFile(card / "IMG.xmp", kJan5, "edits");

  const CommandResult result =
      RunRename({"--journal", state / "journal", card / "IMG.jpg", card / "IMG.png"});

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "velmora-rename: " + card / "IMG.xmp" + " fits both " + card / "IMG.jpg" +
                            " and " + card / "IMG.png" + "; it follows " + card / "IMG.jpg" +
                            ", which came first\n");
  EXPECT_EQ(NamesIn(card.Path()), (std::vector<std::string>{kJan5Name + ".jpg", kJan5Name + ".xmp",
                                                            "20240105090308.png"}));
}

// Only MP4 is listed, yet the THM and LRV files of the same stem move with the clip and keep their
// own extensions.
TEST(ActionCameraGroups, AClipTakesItsThumbnailAndPreviewAlong) {
  TempFolder card;
  TempFolder state;
  MakeFile(card / "GOPR0001.MP4", kJan5, "clip");
  MakeFile(card / "GOPR0001.THM", kJan5, "thumbnail");
  MakeFile(card / "GOPR0001.LRV", kJan5, "preview");

  const CommandResult result =
      RunRename({"--journal", state / "journal", "--extensions", "MP4", card / "GOPR0001.MP4"});

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(NamesIn(card.Path()),
            (std::vector<std::string>{kJan5Name + ".LRV", kJan5Name + ".MP4", kJan5Name + ".THM"}));
  EXPECT_EQ(ReadFile(card / (kJan5Name + ".LRV")), "preview");
}

}  // namespace
}  // namespace velmora
