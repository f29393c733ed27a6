#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "command_runner.h"
#include "platform/exiv2/photo_files.h"
#include "platform/ffmpeg/video_files.h"
#include "platform/posix/test_files.h"

// velmora-rename --taken on videos the ffmpeg command made, beside photos. The program runs with
// TZ=Europe/Berlin and LC_ALL=C unless a test says otherwise.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::MakeVideo;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr char kAppleKey[] = "com.apple.quicktime.creationdate=";
constexpr char kDateError[] = "日付に変換できない値が渡されました";
constexpr char kExtensions[] = "mp4,MOV,mov,mkv,webm,avi,jpg";

CommandResult RunRename(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args), {}, env);
}

class VelmoraRenameVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) {
      GTEST_SKIP() << "the ffmpeg command is not installed: no video to rename";
    }
  }

  std::string Renamed(const std::string& from, const std::string& to) const {
    return folder / from + " -> " + folder / to + "\n";
  }
  std::string Kept(const std::string& name, const std::string& reason) const {
    return "velmora-rename: kept " + folder / name + ": " + reason + "\n";
  }

  TempFolder folder;
};

TEST_F(VelmoraRenameVideo, NamesEachVideoAfterItsDateAndKeepsTheRestWithTheirReasons) {
  MakeVideo(folder / "winter.mp4", {"-metadata", "creation_time=2024-01-15T10:00:00Z"});
  MakeVideo(folder / "IMG_0001.MOV",
            {"-metadata", "creation_time=2024-06-01T10:34:56Z", "-movflags", "use_metadata_tags",
             "-metadata", std::string(kAppleKey) + "2024-06-01T12:34:56.789+0200"});
  MakeVideo(folder / "clip.mkv", {"-metadata", "creation_time=2024-03-31T00:30:00.25Z"});
  MakeVideo(folder / "clip.webm",
            {"-c:v", "libvpx", "-metadata", "creation_time=2024-03-31T01:30:00Z"});
  MakeVideo(folder / "camera.avi", {"-metadata", "date=2020-02-02"});
  testing::AddAviDateChunk(folder / "camera.avi", "Sun Feb 02 20:20:20 2020\n");
  testing::MakeJpeg(folder / "photo.jpg", {{"Exif.Photo.DateTimeOriginal", "2023:06:30 18:00:01"}});
  MakeVideo(folder / "none.mp4", {});
  MakeVideo(folder / "feb30.mov", {"-movflags", "use_metadata_tags", "-metadata",
                                   std::string(kAppleKey) + "2024-02-30T10:00:00+0100"});
  const std::string whole = ReadFile(folder / "none.mp4");
  WriteFile(folder / "cut.mp4",
            whole.substr(0, testing::detail::FindBox(whole, 0, whole.size(), "moov")));
  std::mt19937 random(7);
  std::string noise(2048, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  WriteFile(folder / "noise.mp4", noise);
  WriteFile(folder / "notes.txt", "notes\n");
  std::vector<std::string> args = {"--taken", "--extensions", kExtensions, "--pattern",
                                   "yyyymmddhhnnsszzz"};
  for (const char* name :
       {"winter.mp4", "IMG_0001.MOV", "clip.mkv", "clip.webm", "camera.avi", "photo.jpg",
        "none.mp4", "feb30.mov", "cut.mp4", "noise.mp4", "notes.txt"}) {
    args.push_back(folder / name);
  }

  const CommandResult result = RunRename(args);

  EXPECT_EQ(result.Status, 0);
  // Berlin's clocks went forward at 01:00 UTC on 31 March 2024: the two sides of the change.
  EXPECT_EQ(result.Out, Renamed("winter.mp4", "20240115110000000.mp4") +
                            Renamed("IMG_0001.MOV", "20240601123456789.MOV") +
                            Renamed("clip.mkv", "20240331013000250.mkv") +
                            Renamed("clip.webm", "20240331033000000.webm") +
                            Renamed("camera.avi", "20200202202020000.avi") +
                            Renamed("photo.jpg", "20230630180001000.jpg") +
                            "6 renamed, 4 kept, 1 passed over\n");
  // Without a date in its metadata, each names the reason of every source --taken tries.
  const auto kept = [&](const char* name, const std::string& metadataReason) {
    return Kept(name, "metadata: " + metadataReason +
                          "; takeout: no Takeout JSON of it in its folder; name: no date in its "
                          "name");
  };
  EXPECT_EQ(result.Err,
            kept("none.mp4", "no date taken in its metadata") +
                kept("feb30.mov", std::string("the date taken, 2024-02-30 10:00:00, is no valid "
                                              "date and time (") +
                                      kDateError + ")") +
                kept("cut.mp4",
                     "its header cannot be read: Invalid data found when processing "
                     "input") +
                kept("noise.mp4",
                     "neither an image of a format exiv2 reads nor a video of a format "
                     "libavformat reads"));
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"20200202202020000.avi", "20230630180001000.jpg",
                                      "20240115110000000.mp4", "20240331013000250.mkv",
                                      "20240331033000000.webm", "20240601123456789.MOV", "cut.mp4",
                                      "feb30.mov", "noise.mp4", "none.mp4", "notes.txt"}));
}

TEST_F(VelmoraRenameVideo, AUtcDateIsShownByTheRulesOfTheZoneAtThatDate) {
  MakeVideo(folder / "winter.mp4", {"-metadata", "creation_time=2024-01-15T10:00:00Z"});
  MakeVideo(folder / "summer.mp4", {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
  MakeVideo(folder / "phone.mov",
            {"-metadata", "creation_time=2024-06-01T10:00:00Z", "-movflags", "use_metadata_tags",
             "-metadata", std::string(kAppleKey) + "2024-06-01T12:00:00+0200"});
  struct Case {
    const char* Zone;
    const char* Winter;
    const char* Summer;
  };
  const Case cases[] = {
      {"Europe/Berlin", "20240115110000.mp4", "20240601120000.mp4"},
      {"America/New_York", "20240115050000.mp4", "20240601060000.mp4"},
      {"UTC", "20240115100000.mp4", "20240601100000.mp4"},
  };
  for (const Case& c : cases) {
    const CommandResult result =
        RunRename({"--taken", "--dry-run", "--extensions", "mp4,mov", folder / "winter.mp4",
                   folder / "summer.mp4", folder / "phone.mov"},
                  {std::string("TZ=") + c.Zone});
    EXPECT_EQ(result.Status, 0) << c.Zone;
    // The phone's own wall clock is the same in every zone.
    const std::string source = " (metadata)";
    EXPECT_EQ(result.Out, Renamed("winter.mp4", c.Winter + source) +
                              Renamed("summer.mp4", c.Summer + source) +
                              Renamed("phone.mov", "20240601120000.mov" + source) +
                              "3 to rename, 0 kept, 0 passed over (dry run)\n")
        << c.Zone;
    EXPECT_EQ(result.Err, "") << c.Zone;
  }
}

// The names of the files in folder that begin with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& name : NamesIn(folder)) {
    if (name.rfind(prefix, 0) == 0) {
      found.push_back(folder + "/" + name);
    }
  }
  return found;
}

TEST_F(VelmoraRenameVideo, LoadsLibavformatOnlyForABatchThatMeetsAVideo) {
  testing::MakeJpeg(folder / "photo.jpg", {{"Exif.Photo.DateTimeOriginal", "2023:06:30 18:00:01"}});
  MakeVideo(folder / "clip.mp4", {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
  TempFolder trace;
  // The dynamic loader lists every library it loads into a file of its own per process.
  const auto loaded = [&](const std::string& file, const std::string& name) {
    const CommandResult result =
        RunRename({"--taken", "--dry-run", "--extensions", "jpg,mp4", file},
                  {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace / name});
    EXPECT_EQ(result.Status, 0) << result.Err;
    std::string log;
    for (const std::string& part : FilesStartingWith(trace.Path(), name + ".")) {
      log += ReadFile(part);
    }
    EXPECT_NE(log.find("libexiv2"), std::string::npos) << "no trace of the loader in " << name;
    return log.find("libavformat.so") != std::string::npos;
  };
  EXPECT_FALSE(loaded(folder / "photo.jpg", "photos"));
  EXPECT_TRUE(loaded(folder / "clip.mp4", "videos"));
}

// A phone's import folder, as a new user runs it: a Live Photo (its picture, its video, which
// starts two seconds earlier, and the AAE of its edits), a video of its own, and a JPEG with the
// XMP an editor left. With pairs, the Live Photo takes its picture's second whatever the order of
// the list; each file keeps its own extension, the sidecars follow, and --undo puts it all back.
TEST_F(VelmoraRenameVideo, APhoneImportKeepsItsLivePhotosAndSidecarsTogether) {
  for (const bool videoFirst : {false, true}) {
    SCOPED_TRACE(videoFirst ? "the video listed first" : "the folder walked");
    TempFolder phone;
    TempFolder state;
    testing::MakeHeif(phone / "IMG_0001.HEIC",
                      {{"Exif.Photo.DateTimeOriginal", "2024:06:01 12:34:56"}});
    MakeVideo(phone / "IMG_0001.MOV",
              {"-metadata", "creation_time=2024-06-01T10:34:54Z", "-movflags", "use_metadata_tags",
               "-metadata", std::string(kAppleKey) + "2024-06-01T12:34:54+0200"});
    WriteFile(phone / "IMG_0001.AAE", "edits");
    MakeVideo(phone / "IMG_0002.MOV", {"-metadata", "creation_time=2024-06-01T11:00:00Z"});
    testing::MakeJpeg(phone / "IMG_0003.JPG",
                      {{"Exif.Photo.DateTimeOriginal", "2024:06:02 08:00:00"}});
    WriteFile(phone / "IMG_0003.JPG.xmp", "rating");
    const std::vector<std::string> before = NamesIn(phone.Path());
    std::vector<std::string> args = {"--journal", state / "journal", "--taken",
                                     "--pair",    "--extensions",    "HEIC,MOV,JPG"};
    if (videoFirst) {
      for (const char* name : {"IMG_0001.MOV", "IMG_0001.HEIC", "IMG_0002.MOV", "IMG_0003.JPG"}) {
        args.push_back(phone / name);
      }
    } else {
      args.insert(args.end(), {"-r", phone.Path()});
    }

    const CommandResult result = RunRename(args);

    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(NamesIn(phone.Path()),
              (std::vector<std::string>{"20240601123456.AAE", "20240601123456.HEIC",
                                        "20240601123456.MOV", "20240601130000.MOV",
                                        "20240602080000.JPG", "20240602080000.JPG.xmp"}));
    EXPECT_EQ(ReadFile(phone / "20240601123456.AAE"), "edits");
    EXPECT_EQ(result.Out.substr(result.Out.rfind('\n', result.Out.size() - 2) + 1),
              "6 renamed, 0 kept, 0 passed over\n");

    const CommandResult undo = RunRename({"--journal", state / "journal", "--undo"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(NamesIn(phone.Path()), before);
  }
}

// A phone's folder as it is copied off an iPhone and an Android phone, extensions in both cases,
// renamed as a new user would: with --taken the list is the media word, so every picture and
// video is named after its moment, whatever its case; files of one stem pair under --pair. Without
// --taken the window's list holds, case for case: "jpg" only.
TEST_F(VelmoraRenameVideo, APhoneFolderNeedsNoExtensionListWithTaken) {
  const auto makePhone = [](const std::string& phone) {
    testing::MakeHeif(phone + "/IMG_0001.HEIC",
                      {{"Exif.Photo.DateTimeOriginal", "2024:06:01 12:34:56"}});
    MakeVideo(phone + "/IMG_0001.MOV", {"-movflags", "use_metadata_tags", "-metadata",
                                        std::string(kAppleKey) + "2024-06-01T12:34:54+0200"});
    testing::MakeJpeg(phone + "/IMG_0002.JPG",
                      {{"Exif.Photo.DateTimeOriginal", "2024:06:02 08:00:00"}});
    testing::MakeJpeg(phone + "/Camera/20240105_090307.jpg",
                      {{"Exif.Photo.DateTimeOriginal", "2024:01:05 09:03:07"}});
    MakeVideo(phone + "/Camera/20240105_090307.mp4",
              {"-metadata", "creation_time=2024-01-05T08:15:00Z"});
    WriteFile(phone + "/notes.txt", "notes");
    // The last-write stamps of the files, for the run without --taken.
    testing::SetWriteStamp(phone + "/Camera/20240105_090307.jpg",
                           testing::LocalSeconds(2024, 1, 5, 9, 3, 8));
  };
  struct Case {
    const char* Name;
    std::vector<std::string> Options;
    std::vector<std::string> Top;     // the names in the folder after the run
    std::vector<std::string> Camera;  // and in its Camera folder
    const char* Count;
  };
  const Case cases[] = {
      {"--taken",
       {"--taken"},
       {"20240601123454.MOV", "20240601123456.HEIC", "20240602080000.JPG", "Camera", "notes.txt"},
       {"20240105090307.jpg", "20240105091500.mp4"},
       "5 renamed, 0 kept, 1 passed over\n"},
      // Android's picture and video of one stem pair too: the group takes the picture's moment.
      {"--taken --pair",
       {"--taken", "--pair"},
       {"20240601123456.HEIC", "20240601123456.MOV", "20240602080000.JPG", "Camera", "notes.txt"},
       {"20240105090307.jpg", "20240105090307.mp4"},
       "5 renamed, 0 kept, 1 passed over\n"},
      {"the media word beside another item",
       {"--taken", "--extensions", "media,txt"},
       {"20240601123454.MOV", "20240601123456.HEIC", "20240602080000.JPG", "Camera", "notes.txt"},
       {"20240105090307.jpg", "20240105091500.mp4"},
       "5 renamed, 1 kept, 0 passed over\n"},
      {"without --taken",
       {},
       {"Camera", "IMG_0001.HEIC", "IMG_0001.MOV", "IMG_0002.JPG", "notes.txt"},
       {"20240105090308.jpg", "20240105_090307.mp4"},
       "1 renamed, 0 kept, 5 passed over\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder phone;
    ::mkdir((phone / "Camera").c_str(), 0755);
    makePhone(phone.Path());
    std::vector<std::string> args = {"--no-journal", "-r", phone.Path()};
    args.insert(args.begin(), c.Options.begin(), c.Options.end());

    const CommandResult result = RunRename(args);

    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(NamesIn(phone.Path()), c.Top);
    EXPECT_EQ(NamesIn(phone / "Camera"), c.Camera);
    EXPECT_EQ(result.Out.substr(result.Out.rfind('\n', result.Out.size() - 2) + 1), c.Count);
  }
}

}  // namespace
}  // namespace velmora
