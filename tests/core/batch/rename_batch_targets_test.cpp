/*
 * Runs the rename batch over real files in a temporary folder, with a pattern that files each name
 * into year and month folders and with xmp files as sidecars. The fixture sets the shared settings
 * in its constructor, and each test changes them before calling Run. Run hands the settings, the
 * POSIX file services and the folder entries to RunRenameBatch, whose observer records the events
 * the tests compare. Results are checked on disk: contents by path, folder listings and the mode
 * of a folder the run made.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/batch/rename_batch.h"
#include "platform/posix/folders/posix_folder_entries.h"
#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"
#include "recording_observer.h"

// New names elsewhere, on real files: into dated folders that are made as needed, into another
// folder, and a taken name whose file holds the same bytes, which makes a duplicate rather than a
// collision. The program runs with TZ=Europe/Berlin.

namespace velmora {
namespace {

using testing::Event;
using testing::Exists;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::RecordingObserver;
using testing::TempFolder;

// A local wall-clock stamp. Under the fixture's pattern it becomes the path
// 2024/01/20240105_090307.
const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);

class TargetsOnFiles : public ::testing::Test {
 protected:
  TargetsOnFiles() {
    // The quoted slashes are literal text, so the formatted name is a path: a year folder, a month
    // folder, then the dated name, as the second test reads back.
    settings.Pattern = "yyyy\"/\"mm\"/\"yyyymmdd_hhnnss";
    // A file with the same stem and an xmp extension moves with its main file to the same new
    // stem.
    settings.Sidecars = {"xmp"};
    // Appended to the reason given when a target folder is missing, as the first test expects.
    settings.Moves.MissingFolderHint = " (a hint)";
  }

  // Builds a fresh list for each call; the second service is left null and the folder entries come
  // last.
  BatchSummary Run(const std::vector<std::string>& paths) {
    VectorBatchList list(paths);
    const NamingContext naming{formats_, locale_, eras_};
    return RunRenameBatch(list, settings, BatchServices{files_, nullptr, &entries_}, naming,
                          kPosixPathSyntax, &observer);
  }

  BatchSettings settings;
  RecordingObserver observer;
  TempFolder folder;

 private:
  RegionalFormats formats_;
  SystemLocale locale_;
  NoEraTextService eras_;
  // Asks for the file's lock to be held through the move itself.
  posix::PosixFileServices files_{posix::PosixFileServices::LockHold::ThroughMove};
  posix::PosixFolderEntries entries_;
};

// Without MakeFolders the file is kept: 2024 exists, but 2024/01 does not, and the reason names
// 2024/01 with the hint appended.
TEST_F(TargetsOnFiles, WithoutMakingFoldersTheReasonNamesTheMissingOne) {
  MakeFile(folder / "a.jpg", kJan5);
  std::filesystem::create_directory(folder / "2024");

  Run({folder / "a.jpg"});

  EXPECT_EQ(
      observer.events,
      (std::vector<Event>{{"kept", folder / "a.jpg",
                           "the folder " + folder / "2024/01" + " does not exist (a hint)"}}));
}

TEST_F(TargetsOnFiles, FoldersAreMadeAsNeededAndASidecarLandsWithItsFile) {
  settings.Moves.MakeFolders = true;
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "a.xmp", kJan5, "edits");
  MakeFile(folder / "b.jpg", LocalSeconds(2024, 2, 1, 0, 0, 0), "b");
  ::umask(022);

  // Three renames: both pictures and a.xmp, which counts on its own.
  const BatchSummary summary = Run({folder / "a.jpg", folder / "b.jpg"});

  EXPECT_EQ(summary.Renamed, 3U);
  EXPECT_EQ(ReadFile(folder / "2024/01/20240105_090307.jpg"), "a");
  EXPECT_EQ(ReadFile(folder / "2024/01/20240105_090307.xmp"), "edits");
  EXPECT_EQ(ReadFile(folder / "2024/02/20240201_000000.jpg"), "b");
  // Only the made 2024 tree is left at the top, so no original stayed behind.
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"2024"});
  struct stat info {};
  ASSERT_EQ(::stat((folder / "2024/01").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0755U);
}

TEST_F(TargetsOnFiles, APartOfTheWayThatIsNoFolderKeepsTheFile) {
  settings.Moves.MakeFolders = true;
  MakeFile(folder / "a.jpg", kJan5, "a");
  // A plain file stands where the 2024 folder would have to be made.
  testing::WriteFile(folder / "2024", "a file, not a folder");

  Run({folder / "a.jpg"});

  ASSERT_EQ(observer.events.size(), 1U);
  EXPECT_EQ(observer.events[0].Detail,
            folder / "2024" + ", on the way to the new name, is no folder");
  // The refused file keeps its place and its bytes.
  EXPECT_EQ(ReadFile(folder / "a.jpg"), "a");
}

TEST_F(TargetsOnFiles, IntoAnotherFolderAndNeverTakenUpAgain) {
  // The target lies inside the walked tree: what the run moved there is not handled again.
  settings.Moves.MakeFolders = true;
  // The dated folders are made below this folder instead of beside the source.
  settings.TargetFolder = folder / "library/";
  std::filesystem::create_directory(folder / "library");
  std::filesystem::create_directory(folder / "card");
  MakeFile(folder / "card/a.jpg", kJan5, "a");
  MakeFile(folder / "card/a.xmp", kJan5, "edits");

  Run({folder / "card/a.jpg"});

  EXPECT_EQ(ReadFile(folder / "library/2024/01/20240105_090307.jpg"), "a");
  EXPECT_EQ(ReadFile(folder / "library/2024/01/20240105_090307.xmp"), "edits");
  // The picture and its sidecar both left card, so nothing remains there.
  EXPECT_TRUE(NamesIn(folder / "card").empty());
}

TEST_F(TargetsOnFiles, SameBytesUnderTheNameMakeADuplicateNeverNumbered) {
  // An import of two shots of one second, then the same import again: the second copies nothing.
  settings.Pattern = "yyyymmdd_hhnnss";
  settings.Moves.Duplicates = true;
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  settings.Moves.Copy = true;
  std::filesystem::create_directory(folder / "card");
  std::filesystem::create_directory(folder / "library");
  settings.TargetFolder = folder / "library/";
  MakeFile(folder / "card/a.jpg", kJan5, "first shot");
  MakeFile(folder / "card/b.jpg", kJan5, "second shot");
  // Made before the first run: the -2 name is taken by different bytes.
  testing::WriteFile(folder / "library/20240105_090307-2.jpg", "second shot, as another took it");

  // Copy leaves the sources in place. a takes the bare name; b finds it taken by other bytes and
  // takes -1, the first free number.
  const BatchSummary first = Run({folder / "card/a.jpg", folder / "card/b.jpg"});
  ASSERT_EQ(first.Renamed, 2U);
  observer.events.clear();
  // The same sources again: a matches the bare name and b matches -1 byte for byte, so both are
  // kept as duplicates.
  const BatchSummary second = Run({folder / "card/a.jpg", folder / "card/b.jpg"});

  const std::string library = folder / "library/20240105_090307";
  EXPECT_EQ(observer.events,
            (std::vector<Event>{
                {"kept", folder / "card/a.jpg", "a duplicate of " + library + ".jpg"},
                {"kept", folder / "card/b.jpg", "a duplicate of " + library + "-1.jpg"}}));
  EXPECT_EQ(second.Renamed, 0U);
  EXPECT_EQ(NamesIn(folder / "library"),
            (std::vector<std::string>{"20240105_090307-1.jpg", "20240105_090307-2.jpg",
                                      "20240105_090307.jpg"}));
  // A taken name with other bytes is a collision: numbered, never replaced.
  EXPECT_EQ(ReadFile(library + "-2.jpg"), "second shot, as another took it");
  // Both runs copied, so the card still holds both sources.
  EXPECT_EQ(NamesIn(folder / "card"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

}  // namespace
}  // namespace velmora
