#include "core/taken/takeout_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// How Takeout names its JSONs, and which file's date comes from which, as tables of names.

namespace velmora {
namespace {

std::vector<std::string> NamesOf(const std::string& name) {
  std::vector<std::string> names;
  for (const TakeoutJsonCandidate& candidate : TakeoutJsonNamesOf(name)) {
    names.push_back(candidate.Name +
                    (candidate.Form == TakeoutJsonForm::Plain ? " plain" : " supplemental"));
  }
  return names;
}

TEST(TakeoutJsonNames, AreBothFormsWholeAndCutTo51Characters) {
  // 23 characters: both forms fit whole.
  EXPECT_EQ(NamesOf("IMG_20190101_123456.jpg"),
            (std::vector<std::string>{"IMG_20190101_123456.jpg.json plain",
                                      "IMG_20190101_123456.jpg.supplemental-metadata.json "
                                      "supplemental"}));
  // 27 characters: the supplemental form is cut to ".supplemental-metad".
  EXPECT_EQ(NamesOf("PXL_20230101_123456789.jpg1"),
            (std::vector<std::string>{
                "PXL_20230101_123456789.jpg1.json plain",
                "PXL_20230101_123456789.jpg1.supplemental-metadata.json supplemental",
                "PXL_20230101_123456789.jpg1.supplemental-metad.json supplemental"}));
  // 41 characters: ".supp".
  const std::string long41 = "Screenshot_20190101-123456_Messenger1.jpg";
  ASSERT_EQ(long41.size(), 41U);
  EXPECT_EQ(TakeoutJsonNamesOf(long41).back().Name, long41 + ".supp.json");
  // 50 characters: even the plain form is cut, inside the extension.
  const std::string long50 = std::string(46, 'a') + ".jpg";
  EXPECT_EQ(NamesOf(long50),
            (std::vector<std::string>{long50 + ".json plain", std::string(46, 'a') + ".json plain",
                                      long50 + ".supplemental-metadata.json supplemental"}));
  // Characters, not bytes: 19 two-byte letters and a 27-character rest, 46 characters that fit
  // before ".json", and one more that does not.
  std::string wide;
  for (int letter = 0; letter < 19; ++letter) {
    wide += "\xC3\xA9";  // é
  }
  const std::string name = wide + "_IMG_20190101_123456789.jpg";
  EXPECT_EQ(TakeoutJsonName(name, TakeoutJsonForm::Plain, true), name + ".json");
  EXPECT_EQ(TakeoutJsonName(name, TakeoutJsonForm::Supplemental, true), name + ".json");
  EXPECT_EQ(TakeoutJsonName(name + "x", TakeoutJsonForm::Plain, true), name + ".json");
  EXPECT_EQ(TakeoutJsonName("\xC3\xA9" + name, TakeoutJsonForm::Plain, true),
            "\xC3\xA9" + wide + "_IMG_20190101_123456789.jp.json");
}

TEST(TakeoutJsonNames, OfANumberedCopyAreItsOriginalsWithTheNumberBeforeJson) {
  EXPECT_EQ(NamesOf("IMG_1234(1).jpg"),
            (std::vector<std::string>{"IMG_1234(1).jpg.json plain",
                                      "IMG_1234(1).jpg.supplemental-metadata.json supplemental",
                                      "IMG_1234.jpg(1).json plain",
                                      "IMG_1234.jpg.supplemental-metadata(1).json supplemental"}));
  // Long enough that the cut comes before the number, or with it.
  const std::string stem = "Screenshot_20190101-123456_Messenger";
  const std::vector<TakeoutJsonCandidate> names = TakeoutJsonNamesOf(stem + "(2).jpg");
  std::vector<std::string> supplemental;
  for (const TakeoutJsonCandidate& candidate : names) {
    if (candidate.Form == TakeoutJsonForm::Supplemental) {
      supplemental.push_back(candidate.Name);
    }
  }
  // 43 characters before ".supplemental-metadata", 40 of the original's: 46 leave ".su" of the
  // copy's own, ".suppl" before the number, and ".su" with it.
  EXPECT_EQ(supplemental, (std::vector<std::string>{
                              stem + "(2).jpg.supplemental-metadata.json",
                              stem + "(2).jpg.su.json",
                              stem + ".jpg.supplemental-metadata(2).json",
                              stem + ".jpg.suppl(2).json",
                              stem + ".jpg.su(2).json",
                          }));
  // No number: "(x)", "()", a name that is only the number.
  for (const char* name : {"IMG(x).jpg", "IMG().jpg", "(1).jpg"}) {
    EXPECT_EQ(TakeoutJsonNamesOf(name).size(), 2U) << name;
  }
}

TEST(TakeoutJsonNames, TellTheFileAJsonIsOf) {
  EXPECT_TRUE(IsTakeoutJsonOf("IMG_1.jpg.json", "IMG_1.jpg"));
  EXPECT_TRUE(IsTakeoutJsonOf("IMG_1.jpg(1).json", "IMG_1(1).jpg"));
  EXPECT_FALSE(IsTakeoutJsonOf("IMG_1.jpg(1).json", "IMG_1.jpg"));
  EXPECT_FALSE(IsTakeoutJsonOf("IMG_1.jpg.json", "IMG_1.JPG"));
  EXPECT_FALSE(IsTakeoutJsonOf("IMG_1.jpg.xmp", "IMG_1.jpg"));
}

TEST(TakeoutJsonNames, GiveAnEditedCopyItsOriginal) {
  const std::pair<const char*, const char*> cases[] = {
      {"IMG_1-edited.jpg", "IMG_1.jpg"},
      {"IMG_1-bearbeitet.jpg", "IMG_1.jpg"},
      {"IMG_1-modifi\xC3\xA9.jpg", "IMG_1.jpg"},
      {"IMG_1-editado.HEIC", "IMG_1.HEIC"},
      {"IMG_1-modificato.jpg", "IMG_1.jpg"},
      {"IMG_1-bewerkt.jpg", "IMG_1.jpg"},
      {"IMG_1-edited", "IMG_1"},
  };
  for (const auto& [copy, original] : cases) {
    EXPECT_EQ(OriginalOfEditedCopy(copy), std::optional<std::string>(original)) << copy;
  }
  for (const char* name : {"IMG_1.jpg", "-edited.jpg", "IMG_1-edited2.jpg", "IMG_1.edited.jpg",
                           "IMG_1-Edited.jpg", "IMG_1-modifie.jpg"}) {
    EXPECT_FALSE(OriginalOfEditedCopy(name).has_value()) << name;
  }
}

TEST(TakeoutJsonNames, GiveAMotionPhotosVideoItsPicturesJson) {
  for (const char* video : {"PXL_1.MP", "PXL_1.MP4", "PXL_1.mp4", "PXL_1.mp"}) {
    EXPECT_TRUE(IsMotionPhotoVideo(video)) << video;
  }
  for (const char* other : {"PXL_1.MOV", "PXL_1.jpg", "PXL_1.MPG", "MP4"}) {
    EXPECT_FALSE(IsMotionPhotoVideo(other)) << other;
  }
  struct Case {
    const char* Json;
    const char* Video;
    bool Picture;
  };
  const Case cases[] = {
      {"PXL_1.jpg.json", "PXL_1.MP", true},
      {"PXL_1.HEIC.supplemental-metadata.json", "PXL_1.MP4", true},
      {"PXL_1.MP.jpg.json", "PXL_1.MP", true},  // a Pixel's picture, PXL_1.MP.jpg
      {"PXL_1.MP.json", "PXL_1.MP", false},     // the video's own
      {"PXL_1.MP4.json", "PXL_1.MP", false},    // another video's
      {"PXL_1.MOV.json", "PXL_1.MP4", false},
      {"PXL_12.jpg.json", "PXL_1.MP", false},
      {"PXL_1.jpg.xmp", "PXL_1.MP", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsJsonOfMotionPicture(c.Json, c.Video), c.Picture) << c.Json << " " << c.Video;
  }
}

}  // namespace
}  // namespace velmora
