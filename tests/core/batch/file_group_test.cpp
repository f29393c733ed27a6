/*
 * Checks FindCompanions, which fills a FileGroup's Members and Sidecars from a folder listing,
 * against a table of folders, entries and expected companions. ListedNames plays the folder: it
 * hands back, in byte order, the names that start with the asked prefix and pass the same
 * ExtensionFilter a real listing uses. Each case adds the entry's own name to the folder, runs
 * FindCompanions on a fresh group and compares both lists. A last test checks that
 * ExtensionFilter::Passes and HasOneOf agree on each name.
 */
#include "core/batch/file_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Which files of a folder go with an entry, as a table: the folder's names, the entry, and what
// comes with it.

namespace velmora {
namespace {

// A folder's names as the batch sees them, with the filter and the order of a real listing.
class ListedNames final : public FolderEntries {
 public:
  // Sorting here makes every listing come back in byte order, which the expected Members and
  // Sidecars rely on, whatever order a case writes its folder in.
  explicit ListedNames(std::vector<std::string> names) : names_(std::move(names)) {
    std::sort(names_.begin(), names_.end());
  }
  // Appends to names without clearing it; a prefix such as "IMG_1" also yields "IMG_10.MOV", so
  // the rule that a companion's stem is exactly the entry's is kept by FindCompanions, not by this
  // listing.
  void NamesBeginningWith(std::string_view folder, std::string_view prefix,
                          const ExtensionList& extensions,
                          std::vector<std::string>& names) override {
    // Every group in these tests lives in "/f/", so any other folder means the wrong place was
    // asked.
    EXPECT_EQ(folder, "/f/");
    const ListedFolderEntries::ExtensionFilter filter(extensions);
    for (const std::string& name : names_) {
      if (name.compare(0, prefix.size(), prefix) == 0 && filter.Passes(name)) {
        names.push_back(name);
      }
    }
  }
  void ReadBeforeMovesInto(std::string_view, const ExtensionList&) override {}

 private:
  std::vector<std::string> names_;
};

// Items compare byte for byte, so each case to be matched is listed on its own: "jpg" and "JPG"
// both, but only "MOV", which is why "a.mov" stays out in the case "a member of no listed
// extension stays".
const ExtensionList kExtensions = {"jpg", "JPG", "HEIC", "MOV", "NEF", "cr2"};
const std::vector<std::string> kSidecars = {"xmp", "XMP", "aae", "AAE", "thm", "THM"};

// Members holds only what comes after the entry's own extension, which the test puts first itself.
struct CompanionCase {
  const char* Name;
  std::vector<std::string> Folder;  // the other names in the folder
  const char* Stem;
  const char* Extension;  // the entry's extension part
  bool Pair;
  std::vector<std::string> Members;   // after the entry's
  std::vector<std::string> Sidecars;  // their suffixes, in byte order
  bool Media = false;                 // the list is the media word, not kExtensions
};

const CompanionCase kCases[] = {
    {"both forms of sidecar",
     {"a.xmp", "a.jpg.xmp", "b.xmp"},
     "a",
     ".jpg",
     false,
     {},
     {".jpg.xmp", ".xmp"}},
    {"case for case", {"a.XMP", "a.Xmp", "a.JPG.xmp", "A.xmp"}, "a", ".jpg", false, {}, {".XMP"}},
    {"another member's sidecar needs pairs", {"a.cr2", "a.cr2.xmp"}, "a", ".jpg", false, {}, {}},
    {"no pair without the option", {"a.MOV", "a.NEF"}, "a", ".HEIC", false, {}, {}},
    {"a Live Photo",
     {"IMG_1.MOV", "IMG_1.AAE", "IMG_10.MOV"},
     "IMG_1",
     ".HEIC",
     true,
     {".MOV"},
     {".AAE"}},
    {"raw, JPEG and the raw's sidecar",
     {"DSC.JPG", "DSC.NEF.xmp", "DSC.JPG.xmp"},
     "DSC",
     ".NEF",
     true,
     {".JPG"},
     {".JPG.xmp", ".NEF.xmp"}},
    {"a member of no listed extension stays", {"a.png", "a.mov"}, "a", ".jpg", true, {}, {}},
    {"a sidecar's name is no member", {"a.jpg.cr2", "a.b.jpg"}, "a", ".jpg", true, {}, {}},
    {"a longer stem is no companion",
     {"ab.xmp", "a b.xmp", "a.xmp.txt"},
     "a",
     ".jpg",
     true,
     {},
     {}},
    {"an empty stem", {".xmp", "x.xmp"}, "", ".jpg", false, {}, {".xmp"}},
    {"a Live Photo of the media word, its files in any case",
     {"IMG_1.mov", "IMG_1.AAE", "IMG_1.Heic.xmp", "IMG_1.txt", "IMG_1.media"},
     "IMG_1",
     ".Heic",
     true,
     {".mov"},
     {".AAE", ".Heic.xmp"},
     true},
    {"the media word's sidecars without pairs",
     {"IMG_1.MP4", "IMG_1.xmp"},
     "IMG_1",
     ".jpeg",
     false,
     {},
     {".xmp"},
     true},
    {"the media word pairs nothing else",
     {"a.bmp", "a.gif", "a.JPG.txt"},
     "a",
     ".JPG",
     true,
     {},
     {},
     true},
};

TEST(FindCompanions, Cases) {
  for (const CompanionCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> names = c.Folder;
    names.push_back(std::string(c.Stem) + c.Extension);
    ListedNames entries(names);
    // A fresh group holds only the entry's extension and no sidecars yet.
    FileGroup group{"/f/", c.Stem, {c.Extension}, {}};

    const ExtensionList media = ExtensionList::Media();
    // No files are taken here, so nothing is held back from the group.
    FindCompanions(group, CompanionRules(c.Media ? media : kExtensions, kSidecars, c.Pair), entries,
                   {});

    std::vector<std::string> members = {c.Extension};
    members.insert(members.end(), c.Members.begin(), c.Members.end());
    EXPECT_EQ(group.Members, members);
    EXPECT_EQ(group.Sidecars, c.Sidecars);
  }
}

TEST(FindCompanions, TakenFilesAndAnEmptyListGoWithNobody) {
  ListedNames entries({"a.jpg", "a.xmp", "a.cr2", "a.cr2.xmp"});
  FileGroup group{"/f/", "a", {".jpg"}, {}};
  std::vector<std::string> shared;
  // a.xmp and a.cr2 are already taken, so neither goes with a.jpg, and a.cr2.xmp, which would come
  // only with a.cr2, stays out as well.
  FindCompanions(group, CompanionRules(kExtensions, kSidecars, true), entries,
                 {{"/f/a.xmp", "/f/a.png"}, {"/f/a.cr2", "/f/a.png"}}, &shared);
  EXPECT_EQ(group.Members, std::vector<std::string>{".jpg"});
  EXPECT_TRUE(group.Sidecars.empty());
  // The stem's sidecar would have gone with this file too; the taken member would not.
  EXPECT_EQ(shared, std::vector<std::string>{"/f/a.xmp"});

  // With no sidecar suffixes and pairs off, the same folder leaves a.jpg alone: Size counts only
  // the entry.
  FileGroup alone{"/f/", "a", {".jpg"}, {}};
  FindCompanions(alone, CompanionRules(kExtensions, {}, false), entries, {});
  EXPECT_EQ(alone.Size(), 1U);
}

TEST(ListedFolderEntries, AListingKeepsTheNamesWithOneOfTheExtensions) {
  // The filter's look at the last byte turns away no name that HasOneOf keeps.
  const ExtensionList items({"xmp", "AAE", "", "pp3", "\xC3\xA9"});
  // Here "xmp" is held byte for byte while the media word's extensions match in any case, so
  // "a.XMP" is refused and "a.JpG" passes.
  const ExtensionList media({"xmp"}, true);
  const struct {
    const char* Name;
    bool ByItems;
    bool ByMedia;  // xmp and the media word's extensions, in any case
  } cases[] = {
      {"a.xmp", true, true},    {"a.jpg.xmp", true, true},   {".xmp", true, true},
      {"a.AAE", true, false},   {"a.aae", false, false},     {"a.", true, false},
      {"a.pp3", true, false},   {"a.3", false, false},       {"a.xmpp", false, false},
      {"a.ximp", false, false}, {"a.xmp.txt", false, false}, {"xmp", false, false},
      {"a", false, false},      {"", false, false},          {"a.\xC3\xA9", true, false},
      {"a.\xA9", false, false}, {"a.jpg", false, true},      {"a.JpG", false, true},
      {"a.m2ts", false, true},  {"a.M2TS", false, true},     {"a.webM", false, true},
      {"a.XMP", false, false},  {"a.jpgg", false, false},
  };
  // Each row goes through both the filter and HasOneOf, and the two must give the same answer.
  const ListedFolderEntries::ExtensionFilter byItems(items);
  const ListedFolderEntries::ExtensionFilter byMedia(media);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(byItems.Passes(c.Name), c.ByItems);
    EXPECT_EQ(ListedFolderEntries::HasOneOf(c.Name, items), c.ByItems);
    EXPECT_EQ(byMedia.Passes(c.Name), c.ByMedia);
    EXPECT_EQ(ListedFolderEntries::HasOneOf(c.Name, media), c.ByMedia);
  }
}

}  // namespace
}  // namespace velmora
