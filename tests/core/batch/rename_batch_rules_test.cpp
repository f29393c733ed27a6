/*
 * Runs the rename batch against MapFileServices, which keeps each file's stamps in a map keyed by
 * path and records every open and move, so cases no real file system here offers can be set up: a
 * missing birth time, Windows paths with a double-byte code page, and stamps past year 9999. The
 * RenameBatchRules fixture passes its settings, locale and map services to RunRenameBatch, and
 * KeptReasons collects the reason each kept file gives. Tests then read the recorded opens, moves,
 * reasons and ended batches.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/batch/rename_batch.h"
#include "core/errors/exception.h"
#include "core/errors/resource_strings.h"
#include "core/stamps/stamp_convert_error.h"

// The rules of the batch that no file system of this machine can show: a file system that
// records no birth time, and the Windows path syntax with a double-byte code page. The file
// services here keep their files in a map.

namespace velmora {
namespace {

// The seventh field is always 0 in these tests.
LocalStampFields Fields(int year, int month, int day, int hour, int minute, int second) {
  return LocalStampFields{year, month, day, hour, minute, second, 0};
}

// Opens and moves by itself and returns null for copying and folder making, so a batch here can
// only read stamps and rename.
class MapFileServices final : public FileServices, public FileOpening, public MovesMadeAtOnce {
 public:
  class File final : public OpenedFile {
   public:
    explicit File(FileStampFields stamps) : stamps_(stamps) {}
    std::optional<FileStampFields> ReadStamps(std::string&) override { return stamps_; }

   private:
    FileStampFields stamps_;
  };

  // Every attempted path is recorded, found or not; a path missing from the map fails with "gone".
  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override {
    opened.push_back(path);
    const auto found = files.find(path);
    if (found == files.end()) {
      whyNot = "gone";
      return nullptr;
    }
    return std::make_unique<File>(found->second);
  }
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override {
    return OpenExclusive(path, whyNot);
  }
  // Each attempt is recorded first; a taken target refuses with "exists" and leaves the map alone,
  // otherwise the stamps move to the new key. files.at throws std::out_of_range if existing is not
  // in the map.
  MoveOutcome Move(const std::string& existing, const std::string& target) override {
    moves.push_back(existing + " -> " + target);
    if (files.count(target) != 0) {
      return MoveOutcome{false, "exists"};
    }
    files[target] = files.at(existing);
    files.erase(existing);
    return MoveOutcome{true, {}};
  }
  FileOpening& Opening() override { return *this; }
  FileMoving& Moving() override { return *this; }
  FileCopying* Copying() override { return nullptr; }
  FolderMaking* Folders() override { return nullptr; }
  void BeginBatch(const BatchList&, const DatesWanted*) override {}
  // Counting ends lets a test see that a batch was ended even when it threw.
  void EndBatch() override { ++batchesEnded; }

  std::map<std::string, FileStampFields> files;
  std::vector<std::string> opened;
  std::vector<std::string> moves;
  int batchesEnded = 0;
};

class KeptReasons final : public BatchObserver {
 public:
  void Renamed(const std::string&, const std::string&) override {}
  void Kept(const std::string& path, const std::string& reason) override {
    kept.push_back(path + ": " + reason);
  }
  void PassedOver(const std::string&) override {}
  std::vector<std::string> kept;
};

// Marks the lead-byte ranges of code page 932, so the byte after one is read as the second half of
// a character, not as a separator.
SystemLocale Cp932() {
  SystemLocale locale;
  locale.FarEastLocale = true;
  for (std::size_t byte = 0x81; byte <= 0x9F; ++byte) {
    locale.LeadByteSet.set(byte);
  }
  for (std::size_t byte = 0xE0; byte <= 0xFC; ++byte) {
    locale.LeadByteSet.set(byte);
  }
  return locale;
}

class RenameBatchRules : public ::testing::Test {
 protected:
  // The observer and the map outlive each Run, so calls within one test add to the same records.
  BatchSummary Run(std::vector<std::string> entries, PathSyntax syntax = kPosixPathSyntax) {
    VectorBatchList list(std::move(entries));
    const NamingContext naming{formats_, locale, eras_};
    return RunRenameBatch(list, settings, files, naming, syntax, &observer);
  }

  BatchSettings settings;
  SystemLocale locale;
  MapFileServices files;
  KeptReasons observer;

 private:
  RegionalFormats formats_;
  NoEraTextService eras_;
};

TEST_F(RenameBatchRules, NoBirthTimeKeepsTheNameOnlyWhenCreationIsChosen) {
  const FileStampFields noBirth{std::nullopt, Fields(2024, 1, 5, 9, 3, 7),
                                Fields(2024, 1, 5, 9, 3, 7)};
  files.files["d/a.jpg"] = noBirth;
  files.files["d/b.jpg"] = noBirth;

  settings.Stamp = StampChoice::Creation;
  const BatchSummary creation = Run({"d/a.jpg"});
  settings.Stamp = StampChoice::LastWrite;
  const BatchSummary lastWrite = Run({"d/b.jpg"});

  EXPECT_EQ(creation.Kept, 1U);
  // Both runs share the observer, so only a.jpg's reason is here; with last write chosen, b.jpg's
  // missing birth time does not matter.
  EXPECT_EQ(observer.kept, std::vector<std::string>{
                               "d/a.jpg: the file system records no creation time for this file"});
  EXPECT_EQ(lastWrite.Renamed, 1U);
  EXPECT_EQ(files.moves, std::vector<std::string>{"d/b.jpg -> d/20240105090307.jpg"});
}

TEST_F(RenameBatchRules, EveryEntryIsOpenedBeforeItsExtensionIsTested) {
  const FileStampFields stamps{Fields(2020, 1, 1, 0, 0, 0), Fields(2024, 1, 5, 9, 3, 7),
                               Fields(2024, 1, 5, 9, 3, 7)};
  files.files["a.txt"] = stamps;
  files.files["b.JPG"] = stamps;

  // gone.txt is not in the map: its open fails, yet it is passed over like the other two, and
  // nothing moves.
  const BatchSummary summary = Run({"a.txt", "b.JPG", "gone.txt"});

  EXPECT_EQ(files.opened, (std::vector<std::string>{"a.txt", "b.JPG", "gone.txt"}));
  EXPECT_EQ(summary.PassedOver, 3U);
  EXPECT_TRUE(files.moves.empty());
}

TEST_F(RenameBatchRules, WindowsPathsWithDoubleByteFolderNames) {
  // "\x95\x5C" is one cp932 character ending in the backslash byte; the folder part ends at the
  // real separator after "dir".
  locale = Cp932();
  const FileStampFields stamps{Fields(2020, 1, 1, 0, 0, 0), Fields(2024, 1, 5, 9, 3, 7),
                               Fields(2024, 1, 5, 9, 3, 7)};
  files.files["C:\\dir\\\x95\x5Cx.jpg"] = stamps;
  files.files["C:\\\x95\x5C\\y.png"] = stamps;
  // The dot in "d.x" belongs to the folder; "noext" has no extension, so it does not move.
  files.files["C:\\d.x\\noext"] = stamps;

  Run({"C:\\dir\\\x95\x5Cx.jpg", "C:\\\x95\x5C\\y.png", "C:\\d.x\\noext"}, kWindowsPathSyntax);

  // Each new name stays in the old folder, which ends at the last real separator, not at a byte
  // that closes a double-byte character.
  EXPECT_EQ(files.moves, (std::vector<std::string>{
                             "C:\\dir\\\x95\x5Cx.jpg -> C:\\dir\\20240105090307.jpg",
                             "C:\\\x95\x5C\\y.png -> C:\\\x95\x5C\\20240105090307.png",
                         }));
}

TEST_F(RenameBatchRules, ExtensionItemsAreComparedByteForByte) {
  settings.Extensions = {"JPG", "", "tar.gz"};
  const FileStampFields stamps{std::nullopt, Fields(2024, 1, 5, 9, 3, 7),
                               Fields(2024, 1, 5, 9, 3, 7)};
  for (const char* name : {"a.JPG", "b.jpg", "c.", "d.tar.gz", "e.gz"}) {
    files.files[name] = stamps;
  }

  Run({"a.JPG", "b.jpg", "c.", "d.tar.gz", "e.gz"});

  // An empty item matches a name that ends in a dot; "tar.gz" never equals a last extension.
  EXPECT_EQ(files.moves,
            (std::vector<std::string>{"a.JPG -> 20240105090307.JPG", "c. -> 20240105090307."}));
}

TEST_F(RenameBatchRules, EveryStampIsCheckedWhicheverIsChosen) {
  // A stamp past 9999 ends the batch with the date error, also when it is not the chosen one and
  // the entry would keep its name; the entries before it stay handled. The error names the first
  // stamp that is refused, with its fields, beside the date error's own message.
  struct FarCase {
    const char* Name;
    StampChoice Chosen;
    FileStampFields Stamps;
    FileStamp Refused;
  };
  const LocalStampFields sound = Fields(2024, 1, 5, 9, 3, 7);
  // far is just past 9999 and farther well beyond it, to show that only the first refused stamp is
  // named.
  const LocalStampFields far = Fields(10000, 1, 1, 0, 0, 0);
  const LocalStampFields farther = Fields(67560, 12, 31, 23, 59, 59);
  const FarCase cases[] = {
      {"creation past 9999, last write chosen",
       StampChoice::LastWrite,
       {far, sound, sound},
       FileStamp::Creation},
      {"last write past 9999, creation chosen",
       StampChoice::Creation,
       {sound, far, sound},
       FileStamp::LastWrite},
      {"last access past 9999", StampChoice::LastWrite, {sound, sound, far}, FileStamp::LastAccess},
      {"last access past 9999, no birth time",
       StampChoice::Creation,
       {std::nullopt, sound, far},
       FileStamp::LastAccess},
      {"last write and last access past 9999, the first read is named",
       StampChoice::LastWrite,
       {sound, far, farther},
       FileStamp::LastWrite},
  };
  for (const FarCase& c : cases) {
    SCOPED_TRACE(c.Name);
    files.files.clear();
    files.moves.clear();
    files.batchesEnded = 0;
    // a.jpg comes before the far file and is renamed; b.jpg comes after it and never moves.
    files.files["d/a.jpg"] = FileStampFields{sound, sound, sound};
    files.files["d/far.txt"] = c.Stamps;
    files.files["d/b.jpg"] = FileStampFields{sound, Fields(2024, 1, 6, 0, 0, 0), sound};
    settings.Stamp = c.Chosen;
    try {
      Run({"d/a.jpg", "d/far.txt", "d/b.jpg"});
      // Reached only if RunRenameBatch did not throw StampConvertError.
      ADD_FAILURE() << "the batch ran to its end";
    } catch (const StampConvertError& error) {
      EXPECT_EQ(error.Message(), resource_strings::kDateEncodeError);
      EXPECT_EQ(error.Path(), "d/far.txt");
      EXPECT_EQ(error.Stamp(), c.Refused);
      // far is read first in every case, including the last, where last write comes before last
      // access, so the fields are always year 10000, January, second 0.
      EXPECT_EQ(error.Fields().Year, 10000);
      EXPECT_EQ(error.Fields().Month, 1);
      EXPECT_EQ(error.Fields().Second, 0);
    }
    EXPECT_EQ(files.moves, std::vector<std::string>{"d/a.jpg -> d/20240105090307.jpg"});
    // The batch was ended exactly once although it threw.
    EXPECT_EQ(files.batchesEnded, 1);
  }
}

TEST_F(RenameBatchRules, FileServicesHearOfTheEndOfEveryBatch) {
  files.files["a.jpg"] =
      FileStampFields{std::nullopt, Fields(2024, 1, 5, 9, 3, 7), Fields(2024, 1, 5, 9, 3, 7)};
  Run({"a.jpg"});
  // An empty list still ends a batch, making two ends for two runs.
  Run({});
  EXPECT_EQ(files.batchesEnded, 2);
}

}  // namespace
}  // namespace velmora
