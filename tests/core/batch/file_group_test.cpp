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
  explicit ListedNames(std::vector<std::string> names) : names_(std::move(names)) {
    std::sort(names_.begin(), names_.end());
  }
  void NamesBeginningWith(std::string_view folder, std::string_view prefix,
                          const std::vector<std::string>& extensions,
                          std::vector<std::string>& names) override {
    EXPECT_EQ(folder, "/f/");
    const ListedFolderEntries::ExtensionFilter filter(extensions);
    for (const std::string& name : names_) {
      if (name.compare(0, prefix.size(), prefix) == 0 && filter.Passes(name)) {
        names.push_back(name);
      }
    }
  }
  void ReadBeforeMovesInto(std::string_view, const std::vector<std::string>&) override {}

 private:
  std::vector<std::string> names_;
};

const std::vector<std::string> kExtensions = {"jpg", "JPG", "HEIC", "MOV", "NEF", "cr2"};
const std::vector<std::string> kSidecars = {"xmp", "XMP", "aae", "AAE", "thm", "THM"};

struct CompanionCase {
  const char* Name;
  std::vector<std::string> Folder;  // the other names in the folder
  const char* Stem;
  const char* Extension;  // the entry's extension part
  bool Pair;
  std::vector<std::string> Members;   // after the entry's
  std::vector<std::string> Sidecars;  // their suffixes, in byte order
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
};

TEST(FindCompanions, Cases) {
  for (const CompanionCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> names = c.Folder;
    names.push_back(std::string(c.Stem) + c.Extension);
    ListedNames entries(names);
    FileGroup group{"/f/", c.Stem, {c.Extension}, {}};

    FindCompanions(group, CompanionRules(kExtensions, kSidecars, c.Pair), entries, {});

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
  FindCompanions(group, CompanionRules(kExtensions, kSidecars, true), entries,
                 {{"/f/a.xmp", "/f/a.png"}, {"/f/a.cr2", "/f/a.png"}}, &shared);
  EXPECT_EQ(group.Members, std::vector<std::string>{".jpg"});
  EXPECT_TRUE(group.Sidecars.empty());
  // The stem's sidecar would have gone with this file too; the taken member would not.
  EXPECT_EQ(shared, std::vector<std::string>{"/f/a.xmp"});

  FileGroup alone{"/f/", "a", {".jpg"}, {}};
  FindCompanions(alone, CompanionRules(kExtensions, {}, false), entries, {});
  EXPECT_EQ(alone.Size(), 1U);
}

TEST(ListedFolderEntries, AListingKeepsTheNamesWithOneOfTheExtensions) {
  // The filter's look at the last byte turns away no name that HasOneOf keeps.
  const std::vector<std::string> extensions = {"xmp", "AAE", "", "pp3", "\xC3\xA9"};
  const struct {
    const char* Name;
    bool Kept;
  } cases[] = {
      {"a.xmp", true},   {"a.jpg.xmp", true}, {".xmp", true},       {"a.AAE", true},
      {"a.aae", false},  {"a.", true},        {"a.pp3", true},      {"a.3", false},
      {"a.xmpp", false}, {"a.ximp", false},   {"a.xmp.jpg", false}, {"xmp", false},
      {"a", false},      {"", false},         {"a.\xC3\xA9", true}, {"a.\xA9", false},
  };
  const ListedFolderEntries::ExtensionFilter filter(extensions);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(filter.Passes(c.Name), c.Kept);
    EXPECT_EQ(ListedFolderEntries::HasOneOf(c.Name, extensions), c.Kept);
  }
  // Without an empty extension, a name that ends in its dot has none.
  const std::vector<std::string> xmp = {"xmp"};
  EXPECT_FALSE(ListedFolderEntries::ExtensionFilter(xmp).Passes("a."));
  EXPECT_TRUE(ListedFolderEntries::ExtensionFilter(xmp).Passes("a.xmp"));
}

}  // namespace
}  // namespace velmora
