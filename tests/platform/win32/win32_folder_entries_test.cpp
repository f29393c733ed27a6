#include "platform/win32/win32_folder_entries.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/batch/rename_batch.h"
#include "platform/win32/win32_file_services.h"
#include "support/temp_folder.h"

// Sidecars and pairs in the Windows command: the shared batch over the Windows file services and
// FindFirstFileA's listing. These tests run with TZ=Europe/Berlin.

namespace velmora::win32 {
namespace {

using testing::TempFolder;

TEST(Win32FolderEntries, ListsTheFilesWithOneOfTheExtensionsInByteOrder) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  for (const char* name : {"b.xmp", "a.xmp", "a.jpg", "a.JPG.xmp", "a.txt"}) {
    ASSERT_TRUE(testing::WriteWholeFile(folder / name, name));
  }
  ASSERT_TRUE(CreateDirectoryA((folder / "a.dir.xmp").c_str(), nullptr));
  Win32FolderEntries entries;
  std::vector<std::string> names;

  entries.NamesBeginningWith(folder.Path() + "\\", "a.", {"xmp", "jpg"}, names);

  EXPECT_EQ(names, (std::vector<std::string>{"a.JPG.xmp", "a.jpg", "a.xmp"}));
}

// Makes each of names in folder, holding its own name, every stamp 2024-01-05 08:03:07 UTC, then
// runs the batch over the entries with settings, pairs and numbered names on.
BatchSummary RunOnStampedFiles(const TempFolder& folder, const std::vector<const char*>& names,
                               BatchSettings settings, const std::vector<const char*>& entries) {
  const FILETIME stamp = testing::UtcFileTime(2024, 1, 5, 8, 3, 7);
  for (const char* name : names) {
    EXPECT_TRUE(testing::WriteWholeFile(folder / name, name));
    EXPECT_TRUE(testing::SetAllStamps(folder / name, stamp));
  }
  settings.Pair = true;
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  std::vector<std::string> paths;
  for (const char* entry : entries) {
    paths.push_back(folder / entry);
  }
  VectorBatchList list(paths);
  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService eras;
  Win32FileServices files;
  Win32FolderEntries folderNames;
  return RunRenameBatch(list, settings, BatchServices{files, nullptr, &folderNames},
                        NamingContext{formats, locale, eras}, kWindowsPathSyntax);
}

TEST(Win32FolderEntries, GroupsMoveTogetherThroughMoveFileA) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  BatchSettings settings;
  settings.Extensions = {"HEIC", "MOV", "jpg"};
  settings.Sidecars = {"AAE", "xmp"};

  const BatchSummary summary = RunOnStampedFiles(
      folder, {"IMG_1.HEIC", "IMG_1.MOV", "IMG_1.AAE", "IMG_2.HEIC", "IMG_2.HEIC.xmp"}, settings,
      {"IMG_1.MOV", "IMG_2.HEIC"});

  EXPECT_EQ(summary.Renamed, 5U);
  for (const char* name : {"20240105090307.HEIC", "20240105090307.MOV", "20240105090307.AAE",
                           "20240105090307-1.HEIC", "20240105090307-1.HEIC.xmp"}) {
    EXPECT_TRUE(testing::Exists(folder / name)) << name;
  }
  EXPECT_EQ(testing::ReadWholeFile(folder / "20240105090307.AAE"), "IMG_1.AAE");
}

// The command's media word, in any case, as the Windows command takes it: pairs listed by
// FindFirstFileA, named after the file stamps (the Windows command reads no dates taken).
TEST(Win32FolderEntries, TheMediaWordPairsPicturesAndVideosInAnyCase) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  BatchSettings settings;
  settings.Extensions = ExtensionList::Media();
  settings.Sidecars = {"AAE"};

  const BatchSummary summary =
      RunOnStampedFiles(folder, {"IMG_3.heic", "IMG_3.Mov", "IMG_3.AAE", "photo.JPG", "notes.txt"},
                        settings, {"IMG_3.heic", "photo.JPG", "notes.txt"});

  EXPECT_EQ(summary.Renamed, 4U);
  EXPECT_EQ(summary.PassedOver, 1U);
  for (const char* name : {"20240105090307.heic", "20240105090307.Mov", "20240105090307.AAE",
                           "20240105090307.JPG", "notes.txt"}) {
    EXPECT_TRUE(testing::Exists(folder / name)) << name;
  }
  EXPECT_EQ(testing::ReadWholeFile(folder / "20240105090307.Mov"), "IMG_3.Mov");
}

}  // namespace
}  // namespace velmora::win32
