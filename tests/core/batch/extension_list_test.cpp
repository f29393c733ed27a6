#include "core/batch/extension_list.h"

#include <gtest/gtest.h>

#include <string>

// What a list of extensions holds: its items case for case, and with the media word every picture
// and video extension the date readers know, in any case.

namespace velmora {
namespace {

struct HoldsCase {
  const char* Extension;
  bool ByItems;  // held by the list {"jpg", "", "tar.gz"}
  bool ByMedia;  // held by the media word alone
};

const HoldsCase kCases[] = {
    {"jpg", true, true},
    {"JPG", false, true},
    {"Jpg", false, true},
    {"jpeg", false, true},
    {"HEIC", false, true},
    {"heif", false, true},
    {"avif", false, true},
    {"png", false, true},
    {"tif", false, true},
    {"TIFF", false, true},
    {"webp", false, true},
    {"dng", false, true},
    {"cr2", false, true},
    {"CR3", false, true},
    {"nef", false, true},
    {"NRW", false, true},
    {"arw", false, true},
    {"raf", false, true},
    {"orf", false, true},
    {"rw2", false, true},
    {"PEF", false, true},
    {"srw", false, true},
    {"mov", false, true},
    {"MP4", false, true},
    {"m4v", false, true},
    {"3gp", false, true},
    {"3GP", false, true},
    {"mkv", false, true},
    {"WebM", false, true},
    {"avi", false, true},
    {"mts", false, true},
    {"M2TS", false, true},
    {"", true, false},
    {"tar.gz", true, false},
    {"media", false, false},
    {"bmp", false, false},
    {"jp", false, false},
    {"jpgx", false, false},
    {"txt", false, false},
    {"xmp", false, false},
    {"3g2", false, false},
    {"jpg ", false, false},
    // Only ASCII letters fold: the dotted capital I of Turkish is no I.
    {"T\xC4\xB0"
     "F",
     false, false},
};

TEST(ExtensionList, HoldsItsItemsCaseForCaseAndTheMediaWordInAnyCase) {
  const ExtensionList items = {"jpg", "", "tar.gz"};
  const ExtensionList media = ExtensionList::Media();
  ExtensionList both = items;
  both.Add(media);
  for (const HoldsCase& c : kCases) {
    EXPECT_EQ(items.Holds(c.Extension), c.ByItems) << c.Extension;
    EXPECT_EQ(media.Holds(c.Extension), c.ByMedia) << c.Extension;
    EXPECT_EQ(both.Holds(c.Extension), c.ByItems || c.ByMedia) << c.Extension;
  }
  EXPECT_FALSE(ExtensionList().Holds(""));
  EXPECT_FALSE(items.HoldsMedia());
  EXPECT_TRUE(both.HoldsMedia());
  EXPECT_EQ(both.Items(), items.Items());
}

TEST(ExtensionList, TheMediaWordStandsForEveryExtensionItNames) {
  const ExtensionList media = ExtensionList::Media();
  EXPECT_EQ(MediaExtensions().size(), 29U);
  for (const std::string_view extension : MediaExtensions()) {
    std::string lower(extension);
    for (char& byte : lower) {
      byte = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    }
    EXPECT_TRUE(media.Holds(extension)) << extension;
    EXPECT_TRUE(media.Holds(lower)) << lower;
    EXPECT_TRUE(IsMediaExtension(lower)) << lower;
  }
}

}  // namespace
}  // namespace velmora
