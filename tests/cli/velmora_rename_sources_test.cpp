#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command_runner.h"
#include "platform/exiv2/photo_files.h"
#include "platform/posix/test_files.h"

// Where velmora-rename's dates come from: a file's metadata (HEIF through libheif where exiv2
// finds none), its Google Takeout JSON, a date in its name, its stamps, in the order of --taken
// or --date-from, and --shift, on real files. The program runs with TZ=Europe/Berlin, whose
// clocks go an hour forward in summer, and LC_ALL=C.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::MakeJpeg;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr char kDate[] = "Exif.Photo.DateTimeOriginal";
const std::string kHeifFiles = VELMORA_HEIF_FILES;
// Without a date taken: a JPEG whose Exif holds its camera alone.
const testing::Metadata kNoDate = {{"Exif.Image.Make", "Velmora"}};
constexpr char kNoJson[] = "no Takeout JSON of it in its folder";
constexpr char kNoName[] = "no date in its name";

CommandResult RunRename(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args), {}, env);
}

std::string TakeoutJson(std::int64_t seconds) {
  return R"({"title": "x", "creationTime": {"timestamp": "1700000000"}, )"
         R"("photoTakenTime": {"timestamp": ")" +
         std::to_string(seconds) + R"(", "formatted": "x"}})";
}

class VelmoraRenameSources : public ::testing::Test {
 protected:
  std::string Renamed(const std::string& from, const std::string& to) const {
    return folder / from + " -> " + folder / to + "\n";
  }
  std::string Kept(const std::string& name, const std::string& reason) const {
    return "velmora-rename: kept " + folder / name + ": " + reason + "\n";
  }
  std::vector<std::string> Paths(const std::vector<std::string>& names) const {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(folder / name);
    }
    return paths;
  }

  TempFolder folder;
};

TEST_F(VelmoraRenameSources, ATakeoutExportIsNamedByTheJsonOfEachPhotoWhichFollowsIt) {
  // Each form of the JSON Takeout writes, each with its own instant in UTC seconds: in winter
  // Berlin is an hour ahead of UTC, in summer two.
  constexpr std::int64_t kWinter = 1546342496;                            // 2019-01-01 11:34:56 UTC
  constexpr std::int64_t kSummer = 1562068800;                            // 2019-07-02 12:00:00 UTC
  const std::string cut27 = "Chat_export_photo_0003.jpeg";                // 27 characters
  const std::string cut41 = "Chat_export_photo_from_the_group_0004.jpg";  // 41 characters
  ASSERT_EQ(cut27.size(), 27U);
  ASSERT_EQ(cut41.size(), 41U);
  struct Photo {
    std::string Name;
    std::string Json;
    std::int64_t Seconds;
  };
  const Photo photos[] = {
      {"Photo_0001.jpg", "Photo_0001.jpg.json", kWinter},
      {"Photo_0002.jpg", "Photo_0002.jpg.supplemental-metadata.json", kSummer},
      {cut27, cut27 + ".supplemental-metad.json", kWinter + 1},
      {cut41, cut41 + ".supp.json", kSummer + 1},
      {"Photo_0005(1).jpg", "Photo_0005.jpg(1).json", kWinter + 2},
      {"Photo_0006(1).jpg", "Photo_0006.jpg.supplemental-metadata(1).json", kSummer + 2},
      {"Motion_0007.jpg", "Motion_0007.jpg.json", kSummer + 3},
      {"PXL_0008.MP.jpg", "PXL_0008.MP.jpg.supplemental-metadata.json", kWinter + 3},
  };
  for (const Photo& photo : photos) {
    MakeJpeg(folder / photo.Name, kNoDate);
    WriteFile(folder / photo.Json, TakeoutJson(photo.Seconds));
  }
  // Files with no JSON of their own: an edited copy takes its original's, a Motion Photo's
  // video its picture's (these are no videos: only their metadata's reason shows it).
  // An edit has other bytes than its original (else it is a duplicate of it).
  const testing::Metadata edited = {{"Exif.Image.Software", "Editor"}};
  MakeJpeg(folder / "Photo_0001-edited.jpg", edited);
  MakeJpeg(folder / "Photo_0002-bearbeitet.jpg", edited);
  WriteFile(folder / "Motion_0007.MP4", "not a video");
  WriteFile(folder / "PXL_0008.MP", "not a video");
  // JSONs that give no date.
  MakeJpeg(folder / "Photo_0009.jpg", kNoDate);
  WriteFile(folder / "Photo_0009.jpg.json", R"({"photoTakenTime": {"timestamp": "15463)");
  MakeJpeg(folder / "Photo_0010.jpg", kNoDate);
  WriteFile(folder / "Photo_0010.jpg.json", TakeoutJson(kWinter) + std::string(1 << 20, ' '));
  MakeJpeg(folder / "Photo_0011.jpg", kNoDate);
  WriteFile(folder / "Photo_0011.jpg.json", R"({"title": "Photo_0011.jpg"})");

  const CommandResult result =
      RunRename({"--taken", "--extensions", "jpg,jpeg,MP4,MP", "--pattern", "yyyymmdd_hhnnss",
                 "--on-collision", "suffix", "-r", folder.Path()});

  EXPECT_EQ(result.Status, 0) << result.Err;
  // The walk takes the names in byte order: an edited copy before its original.
  // A picture takes its extension alone to its new name, as every file does.
  EXPECT_EQ(result.Out,
            Renamed(cut27, "20190101_123457.jpeg") +
                Renamed(cut27 + ".supplemental-metad.json",
                        "20190101_123457.jpeg.supplemental-metadata.json") +
                Renamed(cut41, "20190702_140001.jpg") +
                Renamed(cut41 + ".supp.json", "20190702_140001.jpg.supplemental-metadata.json") +
                Renamed("Motion_0007.MP4", "20190702_140003.MP4") +
                Renamed("Motion_0007.jpg", "20190702_140003.jpg") +
                Renamed("Motion_0007.jpg.json", "20190702_140003.jpg.json") +
                Renamed("PXL_0008.MP", "20190101_123459.MP") +
                Renamed("PXL_0008.MP.jpg", "20190101_123459.jpg") +
                Renamed("PXL_0008.MP.jpg.supplemental-metadata.json",
                        "20190101_123459.jpg.supplemental-metadata.json") +
                // The walk takes the names in byte order: an edited copy before its original.
                Renamed("Photo_0001-edited.jpg", "20190101_123456.jpg") +
                Renamed("Photo_0001.jpg", "20190101_123456-1.jpg") +
                Renamed("Photo_0001.jpg.json", "20190101_123456-1.jpg.json") +
                Renamed("Photo_0002-bearbeitet.jpg", "20190702_140000.jpg") +
                Renamed("Photo_0002.jpg", "20190702_140000-1.jpg") +
                Renamed("Photo_0002.jpg.supplemental-metadata.json",
                        "20190702_140000-1.jpg.supplemental-metadata.json") +
                Renamed("Photo_0005(1).jpg", "20190101_123458.jpg") +
                Renamed("Photo_0005.jpg(1).json", "20190101_123458.jpg.json") +
                Renamed("Photo_0006(1).jpg", "20190702_140002.jpg") +
                Renamed("Photo_0006.jpg.supplemental-metadata(1).json",
                        "20190702_140002.jpg.supplemental-metadata.json") +
                "20 renamed, 6 kept, 0 passed over\n");
  // A photo that keeps its name keeps its JSON, which is told with the photo's reason.
  const auto kept = [&](const std::string& name, const std::string& json) {
    const std::string reason = "metadata: no date taken in its metadata; takeout: " + name +
                               ".json: " + json + "; name: " + kNoName;
    return Kept(name, reason) + Kept(name + ".json", reason);
  };
  EXPECT_EQ(result.Err,
            kept("Photo_0009.jpg",
                 "no whole JSON (parse error at line 1, column 40: syntax error while parsing "
                 "value - invalid string: missing closing quote; last read: '\"15463')") +
                kept("Photo_0010.jpg", "larger than the 1 MiB a Takeout JSON takes") +
                kept("Photo_0011.jpg", "no photoTakenTime.timestamp in it"));
}

TEST_F(VelmoraRenameSources, TheSourcesAreTriedInTheirOrderAndADryRunSaysWhichGaveTheDate) {
  // A photo with a date in each source: its Exif, its JSON, its name and its stamp.
  const std::string photo = "IMG_20190101_123456.jpg";
  MakeJpeg(folder / photo, {{kDate, "2024:01:05 09:03:07"}});
  WriteFile(folder / (photo + ".json"), TakeoutJson(1562068800));
  ASSERT_TRUE(testing::SetWriteStamp(folder / photo, testing::LocalSeconds(2022, 2, 2, 2, 2, 2)));
  // One with a date in none but its stamp.
  MakeJpeg(folder / "plain.jpg", kNoDate);
  ASSERT_TRUE(
      testing::SetWriteStamp(folder / "plain.jpg", testing::LocalSeconds(2021, 3, 3, 3, 3, 3)));
  // The JSON follows its photo where the sources read JSONs.
  const auto photoTo = [&](const std::string& name, const std::string& source,
                           bool withJson = true) {
    return Renamed(photo, name + " (" + source + ")") +
           (withJson ? Renamed(photo + ".json", name + ".json") : std::string());
  };
  const std::string none =
      "metadata: no date taken in its metadata; takeout: " + std::string(kNoJson) +
      "; name: " + kNoName;
  struct Case {
    std::vector<std::string> Sources;
    std::string Out;
    std::string Err;
  };
  const Case cases[] = {
      {{"--taken"},
       photoTo("20240105090307.jpg", "metadata") + "2 to rename, 1 kept, 0 passed over (dry run)\n",
       Kept("plain.jpg", none)},
      {{"--date-from", "takeout,metadata"},
       photoTo("20190702140000.jpg", "takeout: IMG_20190101_123456.jpg.json") +
           "2 to rename, 1 kept, 0 passed over (dry run)\n",
       Kept("plain.jpg",
            std::string("takeout: ") + kNoJson + "; metadata: no date taken in its metadata")},
      {{"--date-from", "name,metadata,takeout"},
       photoTo("20190101123456.jpg", "name") + "2 to rename, 1 kept, 0 passed over (dry run)\n",
       Kept("plain.jpg", std::string("name: ") + kNoName +
                             "; metadata: no date taken in its metadata; takeout: " + kNoJson)},
      {{"--date-from=modified,name"},
       photoTo("20220202020202.jpg", "modified", false) +
           Renamed("plain.jpg", "20210303030303.jpg (modified)") +
           "2 to rename, 0 kept, 0 passed over (dry run)\n",
       ""},
      {{"--date-from", "metadata,takeout,name,modified"},
       photoTo("20240105090307.jpg", "metadata") +
           Renamed("plain.jpg", "20210303030303.jpg (modified)") +
           "3 to rename, 0 kept, 0 passed over (dry run)\n",
       ""},
      // With one source the reason is its own.
      {{"--date-from", "name"},
       photoTo("20190101123456.jpg", "name", false) +
           "1 to rename, 1 kept, 0 passed over (dry run)\n",
       Kept("plain.jpg", kNoName)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.Sources;
    for (const std::string& arg :
         {std::string("--dry-run"), folder / photo, folder / "plain.jpg"}) {
      args.push_back(arg);
    }
    const CommandResult result = RunRename(args);
    const std::string what = ::testing::PrintToString(c.Sources);
    EXPECT_EQ(result.Status, 0) << what;
    EXPECT_EQ(result.Out, c.Out) << what;
    EXPECT_EQ(result.Err, c.Err) << what;
  }
  // Without a dry run the lines say nothing of the sources, and the JSON follows its photo.
  const CommandResult run = RunRename({"--taken", folder / photo});
  EXPECT_EQ(run.Out, Renamed(photo, "20240105090307.jpg") +
                         Renamed(photo + ".json", "20240105090307.jpg.json") +
                         "2 renamed, 0 kept, 0 passed over\n");
}

TEST_F(VelmoraRenameSources, TheCommandLineNamesEachSourceOnceAndExcludesTheStampOptions) {
  struct Case {
    std::vector<std::string> Args;
    std::string Problem;
  };
  const Case cases[] = {
      {{"--date-from", "exif", "a.jpg"},
       "--date-from wants metadata, takeout, name, modified or created, not 'exif'"},
      {{"--date-from", "", "a.jpg"},
       "--date-from wants metadata, takeout, name, modified or created, not ''"},
      {{"--date-from", "name,name", "a.jpg"}, "--date-from names name twice"},
      {{"--date-from", "name", "--taken", "a.jpg"}, "--date-from and --taken exclude each other"},
      {{"--modified", "--date-from", "name", "a.jpg"},
       "--modified and --date-from exclude each other"},
      {{"--shift", "25:00", "a.jpg"}, "--shift wants [+|-][D ]hh:mm[:ss], not '25:00'"},
      {{"--shift"}, "option '--shift' needs a value"},
      {{"--shift", "a.jpg"}, "--shift wants [+|-][D ]hh:mm[:ss], not 'a.jpg'"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunRename(c.Args);
    EXPECT_EQ(result.Status, 2) << c.Problem;
    EXPECT_EQ(result.Err, "velmora-rename: " + c.Problem +
                              "\nTry 'velmora-rename --help' for more information.\n");
  }
}

TEST_F(VelmoraRenameSources, AShiftMovesEveryDateAcrossAYearsEndAndALeapDay) {
  MakeJpeg(folder / "new-year.jpg", {{kDate, "2023:12:31 23:30:00"}});
  MakeJpeg(folder / "leap.jpg", {{kDate, "2024:03:01 10:00:00"}});
  MakeJpeg(folder / "last.jpg", {{kDate, "9999:12:31 23:30:00"}});
  MakeJpeg(folder / "IMG-20240229-WA0001.jpg", kNoDate);
  testing::MakeFile(folder / "stamp.txt", testing::LocalSeconds(2024, 2, 28, 23, 30, 0));

  const CommandResult forward =
      RunRename({"--dry-run", "--taken", "--shift", "+1:00", folder / "new-year.jpg",
                 folder / "last.jpg", folder / "IMG-20240229-WA0001.jpg"});
  const CommandResult back = RunRename({"--dry-run", "--taken", "--shift=-1 00:00:30",
                                        folder / "leap.jpg", folder / "IMG-20240229-WA0001.jpg"});
  // The stamps move too, by the same wall clock.
  const CommandResult stamp =
      RunRename({"--shift", "0:45", "--extensions", "txt", folder / "stamp.txt"});

  EXPECT_EQ(forward.Out, Renamed("new-year.jpg", "20240101003000.jpg (metadata)") +
                             Renamed("IMG-20240229-WA0001.jpg", "20240229010000.jpg (name)") +
                             "2 to rename, 1 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(forward.Err,
            Kept("last.jpg",
                 "its date, 9999-12-31 23:30:00, shifted by +01:00:00, falls after the year 9999"));
  EXPECT_EQ(back.Out, Renamed("leap.jpg", "20240229095930.jpg (metadata)") +
                          Renamed("IMG-20240229-WA0001.jpg", "20240227235930.jpg (name)") +
                          "2 to rename, 0 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(stamp.Out,
            Renamed("stamp.txt", "20240229001500.txt") + "1 renamed, 0 kept, 0 passed over\n");
}

TEST_F(VelmoraRenameSources, HeifFilesExiv2FindsNoDateInAreDatedByLibheifLoadedForThemAlone) {
  for (const char* name : {"small.heic", "damaged-icc.heic", "xmp.heic"}) {
    WriteFile(folder / name, ReadFile(kHeifFiles + "/" + name));
  }
  testing::MakeHeif(folder / "exiv2.heic", {{kDate, "2024:01:06 10:00:00"}});
  TempFolder trace;
  // The dynamic loader lists every library it loads into a file of its own per process.
  const auto run = [&](const std::vector<std::string>& names, const std::string& log) {
    std::vector<std::string> args = {"--dry-run", "--taken",   "--extensions",
                                     "heic",      "--pattern", "yyyymmddhhnnsszzz"};
    for (const std::string& name : names) {
      args.push_back(folder / name);
    }
    const CommandResult result =
        RunRename(args, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace / log});
    std::string loaded;
    for (const std::string& part : NamesIn(trace.Path())) {
      if (part.rfind(log + ".", 0) == 0) {
        loaded += ReadFile(trace / part);
      }
    }
    EXPECT_NE(loaded.find("libexiv2"), std::string::npos) << "no trace of the loader in " << log;
    return std::pair{result, loaded.find("libheif.so") != std::string::npos};
  };

  const auto [exiv2, exiv2Loaded] = run({"exiv2.heic"}, "exiv2");
  EXPECT_EQ(exiv2.Out, Renamed("exiv2.heic", "20240106100000000.heic (metadata)") +
                           "1 to rename, 0 kept, 0 passed over (dry run)\n");
  EXPECT_FALSE(exiv2Loaded);
  const auto [heif, heifLoaded] = run({"damaged-icc.heic", "small.heic", "xmp.heic"}, "heif");
  EXPECT_EQ(heif.Out, Renamed("damaged-icc.heic", "20250509113844823.heic (metadata)") +
                          Renamed("xmp.heic", "20210701120000700.heic (metadata)") +
                          "2 to rename, 1 kept, 0 passed over (dry run)\n");
  EXPECT_EQ(heif.Err,
            Kept("small.heic", "File exists (an earlier file of this run takes the name)"));
  EXPECT_TRUE(heifLoaded);
}

}  // namespace
}  // namespace velmora
