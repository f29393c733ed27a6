#include <gtest/gtest.h>

#include <string>

#include "core/watch/never_taken_name.h"

namespace velmora::watch {
namespace {

TEST(NeverTakenName, HiddenFilesAndCopiersTemporaryNamesAreNeverTaken) {
  struct Case {
    const char* Name;
    bool NeverTaken;
  };
  const Case cases[] = {
      {"IMG_0001.jpg", false},
      {".IMG_0001.jpg", true},                  // hidden
      {".syncthing.IMG_0001.jpg.tmp", true},    // Syncthing, while it pulls
      {"IMG_0001.jpg.part", true},              // Firefox, KDE, curl -C
      {"IMG_0001.jpg.PART", true},              // the same from a Windows share
      {"IMG_0001.jpg.crdownload", true},        // Chromium
      {"IMG_0001.jpg.tmp", true},               // many a copier
      {"IMG_0001.jpg.!sync", true},             // Resilio Sync
      {"~$report.docx", true},                  // an Office lock file
      {".IMG_0001.jpg.velmora-partial", true},  // this program's own copy under way
      {"IMG_0001.jpg.velmora-partial", true},
      {".IMG_0001.jpg.velmora-leaving", true},  // a source standing aside
      {"IMG_0001.part.jpg", false},             // only the ending counts
      {"parts.jpg", false},
      {"tmp", false},  // the ending with nothing before it is a name
      {"~report.docx", false},
      {"IMG_0001.jpg~", false},  // an editor's backup is no copier's name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNeverTaken(c.Name), c.NeverTaken) << c.Name;
  }
}

}  // namespace
}  // namespace velmora::watch
