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

TEST(Win32FolderEntries, GroupsMoveTogetherThroughMoveFileA) {
  TempFolder folder;
  ASSERT_TRUE(folder.Valid());
  const FILETIME stamp = testing::UtcFileTime(2024, 1, 5, 8, 3, 7);
  for (const char* name :
       {"IMG_1.HEIC", "IMG_1.MOV", "IMG_1.AAE", "IMG_2.HEIC", "IMG_2.HEIC.xmp"}) {
    ASSERT_TRUE(testing::WriteWholeFile(folder / name, name));
    ASSERT_TRUE(testing::SetAllStamps(folder / name, stamp));
  }
  BatchSettings settings;
  settings.Extensions = {"HEIC", "MOV", "jpg"};
  settings.Sidecars = {"AAE", "xmp"};
  settings.Pair = true;
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  VectorBatchList list({folder / "IMG_1.MOV", folder / "IMG_2.HEIC"});
  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService eras;
  Win32FileServices files;
  Win32FolderEntries entries;

  const BatchSummary summary =
      RunRenameBatch(list, settings, BatchServices{files, nullptr, &entries},
                     NamingContext{formats, locale, eras}, kWindowsPathSyntax);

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
  const FILETIME stamp = testing::UtcFileTime(2024, 1, 5, 8, 3, 7);
  for (const char* name : {"IMG_3.heic", "IMG_3.Mov", "IMG_3.AAE", "photo.JPG", "notes.txt"}) {
    ASSERT_TRUE(testing::WriteWholeFile(folder / name, name));
    ASSERT_TRUE(testing::SetAllStamps(folder / name, stamp));
  }
  BatchSettings settings;
  settings.Extensions = ExtensionList::Media();
  settings.Sidecars = {"AAE"};
  settings.Pair = true;
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  VectorBatchList list({folder / "IMG_3.heic", folder / "photo.JPG", folder / "notes.txt"});
  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService eras;
  Win32FileServices files;
  Win32FolderEntries entries;

  const BatchSummary summary =
      RunRenameBatch(list, settings, BatchServices{files, nullptr, &entries},
                     NamingContext{formats, locale, eras}, kWindowsPathSyntax);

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
