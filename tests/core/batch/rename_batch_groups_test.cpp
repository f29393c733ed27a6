/*
 * Runs the rename batch on real files in a temporary folder to check that sidecars, paired files
 * and whole groups take one name together or keep theirs together. The GroupsOnFiles fixture holds
 * the settings, a RecordingObserver and the POSIX file and folder services, and Run turns names
 * into paths in its folder before running the batch. Tests that need other services or a second
 * folder build their own. Each test then compares the folder's sorted names, file contents,
 * summary counts and recorded events with what the batch should have done.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/batch/rename_batch.h"
#include "platform/posix/folders/posix_folder_entries.h"
#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"
#include "recording_observer.h"

// Files that take one name together, on real files: sidecars that follow their file, pairs that
// share a stem, and a group that moves as one or not at all. The program runs with
// TZ=Europe/Berlin.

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

const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);
// kJan5's fields written year first and two digits each after it, the name every file stamped
// kJan5 is expected to take.
const std::string kJan5Name = "20240105090307";

class GroupsOnFiles : public ::testing::Test {
 protected:
  GroupsOnFiles() {
    // Items compare byte for byte, so "jpg" and "JPG" are both listed; a name matching none, as
    // b.png below, keeps its name.
    settings.Extensions = {"jpg", "JPG", "HEIC", "MOV", "NEF", "cr2"};
    settings.Sidecars = {"xmp", "XMP", "aae", "AAE", "thm", "THM"};
  }

  BatchSummary Run(std::vector<std::string> names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(folder / name);
    }
    VectorBatchList list(paths);
    const NamingContext naming{formats_, locale_, eras_};
    return RunRenameBatch(list, settings, BatchServices{files_, nullptr, &entries_}, naming,
                          kPosixPathSyntax, &observer);
  }
  std::string At(const std::string& name) const { return folder / name; }

  BatchSettings settings;
  RecordingObserver observer;
  TempFolder folder;

 private:
  RegionalFormats formats_;
  SystemLocale locale_;
  NoEraTextService eras_;
  posix::PosixFileServices files_{posix::PosixFileServices::LockHold::ThroughMove};
  posix::PosixFolderEntries entries_;
};

TEST_F(GroupsOnFiles, SidecarsOfBothFormsFollowTheirFileListedOrNot) {
  MakeFile(At("a.jpg"), kJan5, "photo");
  MakeFile(At("a.xmp"), kJan5, "stem sidecar");
  MakeFile(At("a.jpg.xmp"), kJan5, "name sidecar");
  MakeFile(At("a.THM"), kJan5, "thumbnail");
  MakeFile(At("a.txt"), kJan5, "no sidecar");

  const BatchSummary summary = Run({"a.jpg"});

  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".THM", kJan5Name + ".jpg",
                                      kJan5Name + ".jpg.xmp", kJan5Name + ".xmp", "a.txt"}));
  EXPECT_EQ(ReadFile(At(kJan5Name + ".jpg.xmp")), "name sidecar");
  EXPECT_EQ(ReadFile(At(kJan5Name + ".xmp")), "stem sidecar");
  // Renamed counts every file moved, sidecars included: the entry and its three sidecars make 4,
  // while a.txt stays as "txt" is no listed suffix.
  EXPECT_EQ(summary.Renamed, 4U);
  // The entry is told of first, before its sidecars.
  EXPECT_EQ(observer.events.front(), (Event{"renamed", At("a.jpg"), At(kJan5Name + ".jpg")}));
}

TEST_F(GroupsOnFiles, NoSidecarsWithAnEmptyListOrAFileThatKeepsItsName) {
  MakeFile(At("a.jpg"), kJan5);
  MakeFile(At("a.xmp"), kJan5);
  MakeFile(At("b.png"), kJan5);  // no extension of the list: keeps its name, its sidecar too
  MakeFile(At("b.xmp"), kJan5);
  // With the list cleared, a.xmp stays behind although it shares a.jpg's stem.
  settings.Sidecars.clear();

  Run({"a.jpg", "b.png"});

  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".jpg", "a.xmp", "b.png", "b.xmp"}));
}

TEST_F(GroupsOnFiles, SidecarListedBeforeItsFileIsToldOfOnceAsRenamed) {
  // A walk lists IMG.AAE before IMG.HEIC.
  MakeFile(At("IMG.AAE"), kJan5);
  MakeFile(At("IMG.HEIC"), kJan5);
  MakeFile(At("other.txt"), kJan5);

  const BatchSummary summary = Run({"IMG.AAE", "IMG.HEIC", "other.txt"});

  // IMG.AAE, listed first as an entry of its own, is not passed over: it moves with IMG.HEIC and
  // is counted once, so only other.txt is passed over.
  EXPECT_EQ(summary.Renamed, 2U);
  EXPECT_EQ(summary.PassedOver, 1U);
  EXPECT_EQ(observer.events,
            (std::vector<Event>{{"renamed", At("IMG.HEIC"), At(kJan5Name + ".HEIC")},
                                {"renamed", At("IMG.AAE"), At(kJan5Name + ".AAE")},
                                {"passed", At("other.txt"), ""}}));
  // Each of the three entries is still counted as handled, the sidecar that went with another file
  // included.
  EXPECT_EQ(observer.entries, 3U);
}

TEST_F(GroupsOnFiles, LivePhotoIsNamedAfterItsPictureInEitherOrder) {
  // Each order gets its own folder and services so the second run starts from unrenamed files;
  // settings is the fixture's and stays shared.
  for (const bool videoFirst : {false, true}) {
    SCOPED_TRACE(videoFirst ? "video listed first" : "picture listed first");
    TempFolder caseFolder;
    const auto at = [&](const std::string& name) { return caseFolder / name; };
    // The video starts two seconds before the shutter's second.
    MakeFile(at("IMG_1.HEIC"), kJan5, "picture");
    // The video is two seconds early and the edits thirty seconds late, yet all three take
    // kJan5Name, the picture's stamp.
    MakeFile(at("IMG_1.MOV"), kJan5 - 2, "video");
    MakeFile(at("IMG_1.AAE"), kJan5 + 30, "edits");
    settings.Pair = true;
    VectorBatchList list(videoFirst ? std::vector<std::string>{at("IMG_1.MOV"), at("IMG_1.HEIC")}
                                    : std::vector<std::string>{at("IMG_1.HEIC"), at("IMG_1.MOV")});
    RegionalFormats formats;
    SystemLocale locale;
    NoEraTextService eras;
    posix::PosixFileServices files;
    posix::PosixFolderEntries entries;
    RecordingObserver seen;

    const BatchSummary summary =
        RunRenameBatch(list, settings, BatchServices{files, nullptr, &entries},
                       NamingContext{formats, locale, eras}, kPosixPathSyntax, &seen);

    EXPECT_EQ(
        NamesIn(caseFolder.Path()),
        (std::vector<std::string>{kJan5Name + ".AAE", kJan5Name + ".HEIC", kJan5Name + ".MOV"}));
    // The renamed MOV still holds the video, so no contents were swapped between members.
    EXPECT_EQ(ReadFile(at(kJan5Name + ".MOV")), "video");
    // Each file once, as renamed; the second entry went with the first.
    EXPECT_EQ(summary.Renamed, 3U);
    EXPECT_EQ(summary.Kept, 0U);
    EXPECT_EQ(seen.events.size(), 3U);
    // Two entries handled but three events: the second entry, already moved with the first, is not
    // told of again.
    EXPECT_EQ(seen.entries, 2U);
  }
}

TEST_F(GroupsOnFiles, RawJpegAndSidecarTakeOneNameOnlyWithPairs) {
  MakeFile(At("DSC_1.NEF"), kJan5, "raw");
  MakeFile(At("DSC_1.JPG"), kJan5 + 1, "jpeg");
  MakeFile(At("DSC_1.NEF.xmp"), kJan5, "raw edits");

  // Without pairs the NEF keeps kJan5 and the JPG its own kJan5 + 1, ending in 08; the NEF's
  // sidecar follows the NEF.
  Run({"DSC_1.NEF", "DSC_1.JPG"});
  // Without pairs each file is named after its own stamp; the raw's sidecar follows the raw.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"20240105090307.NEF", "20240105090307.NEF.xmp",
                                      "20240105090308.JPG"}));

  TempFolder paired;
  MakeFile(paired / "DSC_1.NEF", kJan5, "raw");
  MakeFile(paired / "DSC_1.JPG", kJan5 + 1, "jpeg");
  MakeFile(paired / "DSC_1.NEF.xmp", kJan5, "raw edits");
  settings.Pair = true;
  // Only the raw is listed; with pairs the JPEG joins it from the folder, and since ".JPG" sorts
  // before ".NEF" the group takes the JPEG's stamp, kJan5 + 1.
  VectorBatchList list({paired / "DSC_1.NEF"});
  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService eras;
  posix::PosixFileServices files;
  posix::PosixFolderEntries entries;
  // No observer here; only the folder's names are checked.
  RunRenameBatch(list, settings, BatchServices{files, nullptr, &entries},
                 NamingContext{formats, locale, eras}, kPosixPathSyntax, nullptr);
  // The JPEG's name comes first in byte order among pictures: the pair takes its second.
  EXPECT_EQ(NamesIn(paired.Path()),
            (std::vector<std::string>{"20240105090308.JPG", "20240105090308.NEF",
                                      "20240105090308.NEF.xmp"}));
}

TEST_F(GroupsOnFiles, TwoPairsInOneSecondTakeOneNumberEach) {
  settings.Pair = true;
  // With Suffix a clashing name is numbered: A takes the plain name, "-1" is held by the earlier
  // raw, so B's whole group moves to "-2" rather than splitting across numbers.
  settings.Moves.OnCollision = CollisionChoice::Suffix;
  for (const std::string stem : {"A", "B"}) {
    MakeFile(At(stem + ".jpg"), kJan5, stem + " jpeg");
    MakeFile(At(stem + ".cr2"), kJan5, stem + " raw");
    MakeFile(At(stem + ".xmp"), kJan5, stem + " edits");
  }
  // The raw of a third shot already took the numbered name: its stem is passed over whole.
  MakeFile(At(kJan5Name + "-1.cr2"), kJan5, "earlier");

  Run({"A.jpg", "B.jpg"});

  const std::string one = kJan5Name;
  const std::string two = kJan5Name + "-2";
  // NamesIn sorts by byte and '-' is below '.', so the numbered names come before the plain ones.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{one + "-1.cr2", two + ".cr2", two + ".jpg", two + ".xmp",
                                      one + ".cr2", one + ".jpg", one + ".xmp"}));
  EXPECT_EQ(ReadFile(At(two + ".xmp")), "B edits");
  EXPECT_EQ(ReadFile(At(one + "-1.cr2")), "earlier");
}

TEST_F(GroupsOnFiles, GroupWithOneNameTakenKeepsAllItsNames) {
  settings.Pair = true;
  MakeFile(At("A.jpg"), kJan5, "jpeg");
  MakeFile(At("A.cr2"), kJan5, "raw");
  MakeFile(At("A.xmp"), kJan5, "edits");
  // This file holds the name A.xmp would take, so the group of three cannot all move.
  MakeFile(At(kJan5Name + ".xmp"), kJan5, "someone else's");

  const BatchSummary summary = Run({"A.jpg", "A.cr2"});

  // The members moved before the refusal went back.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".xmp", "A.cr2", "A.jpg", "A.xmp"}));
  EXPECT_EQ(ReadFile(At(kJan5Name + ".xmp")), "someone else's");
  EXPECT_EQ(summary.Renamed, 0U);
  // All three files count as kept and none as renamed, though some moves were made and undone.
  EXPECT_EQ(summary.Kept, 3U);
  ASSERT_EQ(observer.events.size(), 3U);
  EXPECT_EQ(observer.events[2], (Event{"kept", At("A.xmp"), "File exists"}));
  // A member that could have moved names the refused member, its wanted name and the system's
  // reason; the refused member gives the reason alone.
  EXPECT_EQ(observer.events[0].Detail, "kept with its group, as " + At("A.xmp") +
                                           " cannot take the name " + At(kJan5Name + ".xmp") +
                                           " (File exists)");
}

TEST_F(GroupsOnFiles, GroupThatBearsItsNameKeepsIt) {
  // The file and its sidecar already bear the stamp's name, so both are kept and nothing moves.
  MakeFile(At(kJan5Name + ".jpg"), kJan5);
  MakeFile(At(kJan5Name + ".xmp"), kJan5);

  Run({kJan5Name + ".jpg"});

  EXPECT_EQ(observer.events,
            (std::vector<Event>{{"kept", At(kJan5Name + ".jpg"), "it has that name already"},
                                {"kept", At(kJan5Name + ".xmp"), "it has that name already"}}));
}

TEST_F(GroupsOnFiles, MemberThatCannotBeReadKeepsTheGroup) {
  settings.Pair = true;
  MakeFile(At("A.jpg"), kJan5);
  MakeFile(At("A.cr2"), kJan5);
  // The lock is held for the rest of the test, so A.cr2 cannot be read and A.jpg, in its group,
  // keeps its name too.
  testing::HeldFile other(At("A.cr2"));
  ASSERT_TRUE(other.Lock());

  Run({"A.jpg"});

  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"A.cr2", "A.jpg"}));
  ASSERT_EQ(observer.events.size(), 2U);
  EXPECT_EQ(observer.events[1],
            (Event{"kept", At("A.cr2"), "the file is locked by another program"}));
}

}  // namespace
}  // namespace velmora
