/*
 * Tests how the rename batch treats real files under default settings. The tests cover which
 * extensions it renames, how it meets taken names, subfolders in the pattern, non-regular, locked
 * and missing files, local time across daylight saving, and stamps past the year 9999. The fixture
 * keeps the settings, observer and temporary folder per test. Run passes them with the POSIX file
 * services to RunRenameBatch, which reports each kept file to the observer and removes handled
 * entries from the list. FarStamps moves its tests to tmpfs, and its cases show that a stamp that
 * cannot be converted throws out of the batch and leaves every entry in the list.
 */
#include "core/batch/rename_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"
#include "core/stamps/stamp_convert_error.h"
#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"
#include "recording_observer.h"

// The batch over real files in temporary folders, with the Linux file services. The program runs
// with TZ=Europe/Berlin, so that local time has a daylight-saving change.

namespace velmora {
namespace {

using testing::Event;
using testing::Exists;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::RecordingObserver;
using testing::SecondsOfNewYear;
using testing::TempFolder;

// The default pattern writes this stamp as kJan5Name: year down to second, with no separators.
const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);
constexpr char kJan5Name[] = "20240105090307";

class RenameBatchOnFiles : public ::testing::Test {
 protected:
  BatchSummary Run(VectorBatchList& list) {
    const NamingContext naming{formats_, locale_, eras_};
    // Only the file services are passed here, without folder entries.
    return RunRenameBatch(list, settings, files_, naming, kPosixPathSyntax, &observer);
  }
  BatchSummary RunOne(const std::string& path) {
    VectorBatchList list({path});
    return Run(list);
  }

  BatchSettings settings;
  RecordingObserver observer;
  TempFolder folder;

 private:
  RegionalFormats formats_;
  SystemLocale locale_;
  NoEraTextService eras_;
  posix::PosixFileServices files_;
};

TEST_F(RenameBatchOnFiles, TimeZoneIsBerlin) {
  // Guards the daylight-saving tests below: 12:00 in July is 10:00 UTC in Berlin.
  ASSERT_EQ(LocalSeconds(2024, 7, 1, 12, 0, 0), 1719828000);
}

struct ExtensionCase {
  const char* File;      // made below the case's own folder, its folders with it
  const char* Expected;  // the path of the file after the batch
};

// These cases rename only lower-case jpg, bmp and png, judged by the text after the last dot of
// the file's own name. So a.JPG, a.Png, a.jpeg and a.jpg.txt stay, a.tar.png keeps only png, and a
// folder named d.jpg does not make its inner file a picture. A name that is only a dot and an
// extension still counts, and a backslash or a colon is an ordinary name character on POSIX.
const ExtensionCase kExtensionCases[] = {
    {"a.jpg", "20240105090307.jpg"},
    {"a.bmp", "20240105090307.bmp"},
    {"a.JPG", "a.JPG"},  // case for case
    {"a.Png", "a.Png"},
    {"a.tar.png", "20240105090307.png"},
    {".png", "20240105090307.png"},
    {"noext", "noext"},
    {"a.", "a."},
    {"a.jpeg", "a.jpeg"},
    {"a.jpg.txt", "a.jpg.txt"},
    {"d.jpg/inner", "d.jpg/inner"},
    {"d.x/a.png", "d.x/20240105090307.png"},
    {"a\\b.jpg", "20240105090307.jpg"},
    {"a:b.jpg", "20240105090307.jpg"},
    {"\xff\xfe\x80.jpg", "20240105090307.jpg"},  // not UTF-8
};

TEST_F(RenameBatchOnFiles, ExtensionCases) {
  int number = 0;
  for (const ExtensionCase& c : kExtensionCases) {
    // Each case gets its own numbered folder, because all cases share one stamp and would
    // otherwise collide.
    const std::string caseFolder = folder / std::to_string(number++);
    const std::string file = caseFolder + "/" + c.File;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The content is the case's own name, so reading it back proves which file reached the
    // expected path.
    MakeFile(file, kJan5, c.File);

    RunOne(file);

    const std::string expected = caseFolder + "/" + c.Expected;
    EXPECT_TRUE(Exists(expected)) << c.File << " should be at " << c.Expected;
    EXPECT_EQ(ReadFile(expected), c.File);
    // When the name must not change, the file itself is the expected path and must still be there.
    if (expected != file) {
      EXPECT_FALSE(Exists(file)) << c.File;
    }
  }
}

// With no collision choice set, the second file finds the name taken and is kept.
TEST_F(RenameBatchOnFiles, CollidingNamesFirstWinsBothKeepTheirContent) {
  MakeFile(folder / "a.jpg", kJan5, "first");
  MakeFile(folder / "b.jpg", kJan5, "second");
  VectorBatchList list({folder / "a.jpg", folder / "b.jpg"});

  const BatchSummary summary = Run(list);

  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"20240105090307.jpg", "b.jpg"}));
  EXPECT_EQ(ReadFile(folder / "20240105090307.jpg"), "first");
  EXPECT_EQ(ReadFile(folder / "b.jpg"), "second");
  EXPECT_EQ(summary.Renamed, 1U);
  EXPECT_EQ(summary.Kept, 1U);
  ASSERT_EQ(observer.events.size(), 2U);
  EXPECT_EQ(observer.events[1].Kind, "kept");
  // The system's text for EEXIST.
  EXPECT_EQ(observer.events[1].Detail, "File exists");
  // Both entries were handled, the kept one included, so the list is empty.
  EXPECT_EQ(list.Count(), 0U);
}

TEST_F(RenameBatchOnFiles, ExistingTargetIsNeverOverwritten) {
  testing::WriteFile(folder / "20240105090307.jpg", "was here first");
  MakeFile(folder / "a.jpg", kJan5, "newcomer");

  RunOne(folder / "a.jpg");

  EXPECT_EQ(ReadFile(folder / "20240105090307.jpg"), "was here first");
  EXPECT_EQ(ReadFile(folder / "a.jpg"), "newcomer");
}

// A file already at its target name counts as kept, not renamed, and nothing moves.
TEST_F(RenameBatchOnFiles, FileThatBearsItsNameKeepsIt) {
  MakeFile(folder / "20240105090307.jpg", kJan5, "same");

  const BatchSummary summary = RunOne(folder / "20240105090307.jpg");

  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"20240105090307.jpg"});
  EXPECT_EQ(summary.Kept, 1U);
}

// An unquoted slash still leads into a folder, and under default settings that folder must already
// exist.
TEST_F(RenameBatchOnFiles, SlashInPatternLeadsIntoExistingSubfolderOnly) {
  settings.Pattern = "yyyy/mmdd";
  std::filesystem::create_directories(folder / "with/2024");
  std::filesystem::create_directories(folder / "without");
  MakeFile(folder / "with/a.jpg", kJan5, "a");
  MakeFile(folder / "without/b.jpg", kJan5, "b");
  VectorBatchList list({folder / "with/a.jpg", folder / "without/b.jpg"});

  Run(list);

  EXPECT_EQ(ReadFile(folder / "with/2024/0105.jpg"), "a");
  EXPECT_FALSE(Exists(folder / "with/a.jpg"));
  EXPECT_EQ(NamesIn(folder / "without"), std::vector<std::string>{"b.jpg"});
  ASSERT_EQ(observer.events.size(), 2U);
  EXPECT_EQ(observer.events[1].Kind, "kept");
  // With the default settings no hint follows the reason.
  EXPECT_EQ(observer.events[1].Detail, "the folder " + folder / "without/2024" + " does not exist");
}

TEST_F(RenameBatchOnFiles, EmptyFormattedTextLeavesTheExtensionAlone) {
  // The quoted empty text formats to nothing, so the new name is the bare extension.
  settings.Pattern = "''";
  MakeFile(folder / "a.jpg", kJan5);

  RunOne(folder / "a.jpg");

  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{".jpg"});
}

TEST_F(RenameBatchOnFiles, CreationStampNamesAfterBirthTime) {
  MakeFile(folder / "a.png", LocalSeconds(2001, 2, 3, 4, 5, 6));
  // BirthName gives the expected stem from the birth time, or empty text where none is recorded.
  const std::string birth = testing::BirthName(folder / "a.png");
  if (birth.empty()) {
    GTEST_SKIP() << "the file system of " << folder.Path() << " records no birth time";
  }
  settings.Stamp = StampChoice::Creation;

  RunOne(folder / "a.png");

  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{birth + ".png"});
}

TEST_F(RenameBatchOnFiles, LocalTimeFollowsTheRulesAtTheStampsOwnDate) {
  // Summer and winter stamps both keep their wall-clock time, whatever the season of the run.
  std::filesystem::create_directories(folder / "summer");
  std::filesystem::create_directories(folder / "winter");
  // 12:00 in July is 10:00 UTC and 12:00 in January is 11:00 UTC; both names must read 12 again.
  MakeFile(folder / "summer/a.jpg", LocalSeconds(2024, 7, 1, 12, 0, 0));
  MakeFile(folder / "winter/a.jpg", LocalSeconds(2024, 1, 15, 12, 0, 0));
  VectorBatchList list({folder / "summer/a.jpg", folder / "winter/a.jpg"});

  Run(list);

  EXPECT_EQ(NamesIn(folder / "summer"), std::vector<std::string>{"20240701120000.jpg"});
  EXPECT_EQ(NamesIn(folder / "winter"), std::vector<std::string>{"20240115120000.jpg"});
}

// Reading from a FIFO with no writer would block, so the test runs only if the batch never waits
// on it.
TEST_F(RenameBatchOnFiles, FifoAndFolderArePassedOverWithoutBlocking) {
  ASSERT_EQ(::mkfifo((folder / "x.jpg").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "y.jpg");
  MakeFile(folder / "z.jpg", kJan5);
  VectorBatchList list({folder / "x.jpg", folder / "y.jpg", folder / "z.jpg"});

  const BatchSummary summary = Run(list);

  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"20240105090307.jpg", "x.jpg", "y.jpg"}));
  EXPECT_EQ(summary.Kept, 2U);
  EXPECT_EQ(summary.Renamed, 1U);
  ASSERT_EQ(observer.events.size(), 3U);
  // The FIFO is refused with the batch's own text, and the folder with the system's EISDIR text.
  EXPECT_EQ(observer.events[0].Detail, "not a regular file");
  EXPECT_EQ(observer.events[1].Detail, "Is a directory");
}

TEST_F(RenameBatchOnFiles, FileLockedByAnotherOpenKeepsItsName) {
  MakeFile(folder / "a.jpg", kJan5, "held");
  // Another open holds a lock on the file, which the batch must respect.
  testing::HeldFile other(folder / "a.jpg");
  ASSERT_TRUE(other.Lock());

  const BatchSummary summary = RunOne(folder / "a.jpg");

  EXPECT_EQ(summary.Kept, 1U);
  EXPECT_EQ(ReadFile(folder / "a.jpg"), "held");
  ASSERT_EQ(observer.events.size(), 1U);
  EXPECT_EQ(observer.events[0].Detail, "the file is locked by another program");
}

TEST_F(RenameBatchOnFiles, GoneFileIsKeptWithTheReason) {
  // A path that never existed is kept, with the system's ENOENT text as the reason.
  const BatchSummary summary = RunOne(folder / "gone.jpg");

  EXPECT_EQ(summary.Kept, 1U);
  ASSERT_EQ(observer.events.size(), 1U);
  EXPECT_EQ(observer.events[0].Detail, "No such file or directory");
}

TEST_F(RenameBatchOnFiles, EmptyListRunsAndStaysEmpty) {
  // An empty list gives a zero summary and stays empty.
  VectorBatchList list;
  const BatchSummary summary = Run(list);
  EXPECT_EQ(summary.Renamed + summary.Kept + summary.PassedOver, 0U);
  EXPECT_EQ(list.Count(), 0U);
}

// Stamps past the year 9999 need tmpfs (ext4 stops at 2446).
class FarStamps : public RenameBatchOnFiles {
 protected:
  void SetUp() override {
    if (!testing::IsTmpfs("/dev/shm")) {
      GTEST_SKIP() << "no tmpfs at /dev/shm to hold stamps past the year 9999";
    }
  }
  TempFolder shm{"/dev/shm"};
};

struct FarCase {
  const char* Name;
  std::int64_t Year;
  bool OnAccessStamp;  // else on the last-write stamp
};

const FarCase kFarCases[] = {
    {"last write in 10000", 10000, false},
    {"last access in 10000", 10000, true},
    // 67560 is 2024 plus 2^16: wrapped into 16 bits it would read as a valid year.
    {"last write in 67560", 67560, false},
};

TEST_F(FarStamps, StampAfter9999EndsTheBatchAndKeepsTheList) {
  for (const FarCase& c : kFarCases) {
    SCOPED_TRACE(c.Name);
    TempFolder caseFolder{shm.Path()};
    MakeFile(caseFolder / "a.jpg", kJan5, "a");
    MakeFile(caseFolder / "far.txt", kJan5);
    // Midnight of the year in UTC, which local time gives as 01:00, the hour checked below.
    const std::int64_t far = SecondsOfNewYear(c.Year);
    // The access stamp comes first and the write stamp second; only one of them is set far.
    ASSERT_TRUE(c.OnAccessStamp ? testing::SetStamps(caseFolder / "far.txt", far, kJan5)
                                : testing::SetStamps(caseFolder / "far.txt", kJan5, far));
    MakeFile(caseFolder / "b.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0), "b");
    VectorBatchList list({caseFolder / "a.jpg", caseFolder / "far.txt", caseFolder / "b.jpg"});

    try {
      Run(list);
      ADD_FAILURE() << "the batch ran to its end";
    } catch (const StampConvertError& error) {
      EXPECT_EQ(error.Message(), resource_strings::kDateEncodeError);
      // The stamp as the system gave it, in local time: 1 January, 01:00 in Berlin.
      EXPECT_EQ(error.Stamp(), c.OnAccessStamp ? FileStamp::LastAccess : FileStamp::LastWrite);
      EXPECT_EQ(error.Fields().Year, c.Year);
      EXPECT_EQ(error.Fields().Month, 1);
      EXPECT_EQ(error.Fields().Day, 1);
      EXPECT_EQ(error.Fields().Hour, 1);
    }

    // a.jpg was renamed before the throw, while b.jpg, behind far.txt, kept its name.
    EXPECT_EQ(NamesIn(caseFolder.Path()),
              (std::vector<std::string>{"20240105090307.jpg", "b.jpg", "far.txt"}));
    // All three entries stay in the list, the already renamed a.jpg included.
    EXPECT_EQ(list.Count(), 3U);
    // The file was closed on the way out.
    EXPECT_TRUE(testing::HeldFile(caseFolder / "far.txt").Lock());
  }
}

TEST_F(FarStamps, NextBatchRunsOverTheKeptEntriesFirst) {
  MakeFile(shm / "a.jpg", kJan5, "a");
  MakeFile(shm / "far.txt", kJan5);
  ASSERT_TRUE(testing::SetWriteStamp(shm / "far.txt", SecondsOfNewYear(10000)));
  MakeFile(shm / "b.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0), "b");
  VectorBatchList list({shm / "a.jpg", shm / "far.txt", shm / "b.jpg"});
  // The first run renames a.jpg, then throws at far.txt.
  EXPECT_THROW(Run(list), EConvertError);

  // While the file keeps its stamp, every batch that reaches it ends there again.
  observer.events.clear();
  EXPECT_THROW(Run(list), EConvertError);
  ASSERT_EQ(observer.events.size(), 1U);
  EXPECT_EQ(observer.events[0].Kind, "kept");  // a.jpg was renamed by the first batch
  EXPECT_EQ(list.Count(), 3U);

  // A new drop appends behind the kept entries; once the stamp is sound, all of them run.
  ASSERT_TRUE(testing::SetWriteStamp(shm / "far.txt", kJan5));
  MakeFile(shm / "c.jpg", LocalSeconds(2024, 1, 7, 0, 0, 0), "c");
  list.Append(shm / "c.jpg");
  observer.events.clear();
  const BatchSummary summary = Run(list);

  // b and c are renamed, a's stale entry is kept as missing, and far.txt, once its stamp is sound,
  // is passed over as a txt file.
  EXPECT_EQ(summary.Renamed, 2U);
  EXPECT_EQ(summary.Kept, 1U);
  EXPECT_EQ(summary.PassedOver, 1U);
  EXPECT_EQ(list.Count(), 0U);
  EXPECT_EQ(NamesIn(shm.Path()),
            (std::vector<std::string>{"20240105090307.jpg", "20240106000000.jpg",
                                      "20240107000000.jpg", "far.txt"}));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Suffix gives a taken name the first number that is free for the same extension, and it replaces
// nothing.
TEST_F(RenameBatchOnFiles, SuffixNumbersTakenNamesAndPassesOverExistingOnes) {
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  const std::string name = kJan5Name;
  // NAME.jpg and NAME-2.jpg are there before the batch; neither is replaced.
  MakeFile(folder / (name + ".jpg"), kJan5, "there");
  MakeFile(folder / (name + "-2.jpg"), kJan5, "there-2");
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", kJan5, "b");
  MakeFile(folder / "c.jpg", kJan5, "c");
  MakeFile(folder / "d.png", kJan5, "d");  // another extension has its own numbers
  VectorBatchList list({folder / "a.jpg", folder / "b.jpg", folder / "c.jpg", folder / "d.png"});

  const BatchSummary summary = Run(list);

  EXPECT_EQ(summary.Renamed, 4U);
  // Numbers start at 1 and skip 2, which was taken before the run, so b gets 3 and c gets 4.
  const std::vector<std::pair<std::string, std::string>> named = {
      {name + ".jpg", "there"}, {name + "-1.jpg", "a"}, {name + "-2.jpg", "there-2"},
      {name + "-3.jpg", "b"},   {name + "-4.jpg", "c"}, {name + ".png", "d"}};
  std::vector<std::string> names;
  for (const auto& [file, content] : named) {
    names.push_back(file);
    EXPECT_EQ(ReadFile(folder / file), content) << file;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(NamesIn(folder.Path()), names);
}

// Each file already bears the name the pattern and its number would give, so each is kept.
TEST_F(RenameBatchOnFiles, SuffixKeepsFilesThatBearTheirNamesAlready) {
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  const std::string name = kJan5Name;
  // The names a first run gave: a second run over them changes nothing.
  for (const std::string& file : {name + ".jpg", name + "-1.jpg", name + "-2.jpg"}) {
    MakeFile(folder / file, kJan5, file);
  }
  VectorBatchList list(
      {folder / (name + ".jpg"), folder / (name + "-1.jpg"), folder / (name + "-2.jpg")});

  const BatchSummary summary = Run(list);

  EXPECT_EQ(summary.Renamed, 0U);
  EXPECT_EQ(summary.Kept, 3U);
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{name + "-1.jpg", name + "-2.jpg", name + ".jpg"}));
}

// The refusal comes from a missing folder, not a taken name, so the batch tries no number.
TEST_F(RenameBatchOnFiles, SuffixStopsAtARefusalThatNoNumberHelps) {
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  settings.Pattern = "'no/'yyyy";  // a folder that does not exist
  MakeFile(folder / "a.jpg", kJan5);

  RunOne(folder / "a.jpg");

  ASSERT_EQ(observer.events.size(), 1U);
  EXPECT_EQ(observer.events[0].Kind, "kept");
  // The reason is the missing folder's, with no number tried after it.
  EXPECT_EQ(observer.events[0].Detail, "the folder " + folder / "no" + " does not exist");
}

}  // namespace
}  // namespace velmora
