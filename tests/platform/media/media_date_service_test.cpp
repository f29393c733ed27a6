/*
 * Checks MediaDateService::TakenAt, the single entry that sends each file to the photo reader,
 * libheif or the video reader according to its content rather than its name. Files are built in a
 * fresh TempFolder with exiv2, heif-enc and ffmpeg helpers, and read back as lists of stamp
 * fields. When no reader dates a file, the result is empty and whyNot carries a reason. The last
 * two tests watch, through dlopen with RTLD_NOLOAD, which of libavformat and libheif the process
 * has loaded.
 */
#include "platform/media/media_date_service.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/exiv2/photo_files.h"
#include "platform/ffmpeg/libav_library.h"
#include "platform/ffmpeg/video_files.h"
#include "platform/heif/libheif_library.h"
#include "platform/posix/stamp_fields_list.h"
#include "platform/posix/test_files.h"

// Photos and videos through the one service the command uses: each to its reader by content.
// The program runs with TZ=Europe/Berlin.

namespace velmora {
namespace {

using testing::AsList;
using testing::MakeJpeg;
using testing::MakeVideo;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr char kDate[] = "Exif.Photo.DateTimeOriginal";

// RTLD_NOLOAD makes dlopen return a handle only if the library is already in the process, without
// loading it; the result tells whether it was loaded at the moment of the call.
bool Loaded(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) {
    ::dlclose(handle);  // only the reference RTLD_NOLOAD took
  }
  return handle != nullptr;
}

// The soname comes from the ffmpeg wrapper itself, so the check looks for exactly the library that
// wrapper opens.
bool LibavformatLoaded() {
  return Loaded(ffmpeg::detail::LibavformatSoname());
}

// The soname comes from the heif wrapper, like LibavformatLoaded.
bool LibheifLoaded() {
  return Loaded(heif::detail::LibheifSoname());
}

// The HEIF files heif-enc made (tests/platform/heif/files).
const std::string kHeifFiles = VELMORA_HEIF_FILES;

// Each test gets a fresh temporary folder, whose paths are joined with "/", and a service of its
// own.
class MediaDateServiceTest : public ::testing::Test {
 protected:
  TempFolder folder;
  MediaDateService media;
};

TEST_F(MediaDateServiceTest, ReadsEachFileWithTheReaderItsContentCallsFor) {
  // Every video below is made by the ffmpeg command, so without it there is nothing to read.
  if (!testing::HaveFfmpeg()) {
    GTEST_SKIP() << "the ffmpeg command is not installed: no video to read";
  }
  MakeJpeg(folder / "photo.jpg", {{kDate, "2024:01:05 09:03:07"}});
  testing::MakeHeif(folder / "photo.heic", {{kDate, "2024:01:06 10:00:00"}});
  MakeVideo(folder / "clip.mp4", {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
  MakeVideo(folder / "phone.mov", {"-movflags", "use_metadata_tags", "-metadata",
                                   "com.apple.quicktime.creationdate=2024-06-01T12:34:56+0200"});
  MakeVideo(folder / "clip.mkv", {"-metadata", "creation_time=2024-01-15T10:00:00Z"});
  MakeVideo(folder / "clip.avi", {});
  testing::AddAviDateChunk(folder / "clip.avi", "Sat Jun 01 12:34:56 2024\n");
  // The names lie; the content tells.
  WriteFile(folder / "photo.mp4", ReadFile(folder / "photo.jpg"));
  WriteFile(folder / "clip.jpg", ReadFile(folder / "clip.mp4"));

  struct Case {
    const char* Name;
    std::vector<std::int64_t> Expected;
  };
  // Videos dated in UTC come out in Berlin time: 10:00Z becomes 12:00 in summer for clip.mp4 and
  // 11:00 in winter for clip.mkv. phone.mov carries its own +0200 offset, which equals Berlin's at
  // that time, so 12:34:56 stays as written. The AVI date text has no zone and is taken as it
  // reads.
  const Case cases[] = {
      {"photo.jpg", {2024, 1, 5, 9, 3, 7, 0}},  {"photo.heic", {2024, 1, 6, 10, 0, 0, 0}},
      {"clip.mp4", {2024, 6, 1, 12, 0, 0, 0}},  {"phone.mov", {2024, 6, 1, 12, 34, 56, 0}},
      {"clip.mkv", {2024, 1, 15, 11, 0, 0, 0}}, {"clip.avi", {2024, 6, 1, 12, 34, 56, 0}},
      {"photo.mp4", {2024, 1, 5, 9, 3, 7, 0}},  {"clip.jpg", {2024, 6, 1, 12, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    // On failure TakenAt gives no value and says why in whyNot; the ASSERT stops before *taken is
    // dereferenced.
    const std::optional<LocalStampFields> taken = media.TakenAt(folder / c.Name, whyNot);
    ASSERT_TRUE(taken) << c.Name << ": " << whyNot;
    EXPECT_EQ(AsList(*taken), c.Expected) << c.Name;
  }
}

TEST_F(MediaDateServiceTest, AFileNeitherReaderTakesHasItsReason) {
  // A fixed seed gives the same 4096 bytes of noise on every run.
  std::mt19937 random(20240601);
  std::string noise(4096, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  WriteFile(folder / "noise.mp4", noise);
  // A movie that stops after its first box.
  WriteFile(folder / "cut.mp4", std::string("\0\0\0\x18"
                                            "ftypisom\0\0\x02\0isomiso2",
                                            24));
  WriteFile(folder / "empty.mov", "");
  // A FIFO that no one writes to: the case expects the refusal "not a regular file" rather than a
  // read that waits for a writer.
  ASSERT_EQ(::mkfifo((folder / "fifo.mp4").c_str(), 0600), 0);
  ::mkdir((folder / "folder.mp4").c_str(), 0700);

  struct Case {
    const char* Name;
    std::string Reason;  // the start of it
  };
  // Only the start of each reason is checked. gone.mp4 is never made, and the folder and
  // missing-file reasons are the system's error texts.
  const Case cases[] = {
      {"noise.mp4",
       "neither an image of a format exiv2 reads nor a video of a format libavformat reads"},
      {"cut.mp4", "its header cannot be read: "},
      {"empty.mov", "its metadata cannot be read: "},
      {"fifo.mp4", "not a regular file"},
      {"folder.mp4", "Is a directory"},
      {"gone.mp4", "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    EXPECT_FALSE(media.TakenAt(folder / c.Name, whyNot)) << c.Name;
    // substr(0, n) never throws, so a whyNot shorter than Reason is compared whole and simply
    // fails to match.
    EXPECT_EQ(whyNot.substr(0, c.Reason.size()), c.Reason) << c.Name << ": " << whyNot;
  }
  std::string whyNot;
  // A path with a NUL byte inside it, kept by the explicit length of 7, must be refused with the
  // error text "Invalid argument".
  EXPECT_FALSE(media.TakenAt(std::string("a\0b.mp4", 7), whyNot));
  EXPECT_EQ(whyNot, "Invalid argument");
}

TEST_F(MediaDateServiceTest, LibheifDatesTheHeifFilesExiv2FindsNoDateIn) {
  // exiv2 0.27 finds none in a small HEIC of heif-enc's, nor in a phone's whose colour profile
  // says it is longer than its box; libheif is loaded for them.
  struct Case {
    const char* Name;
    std::vector<std::int64_t> Expected;
  };
  // The fixed files in VELMORA_HEIF_FILES, each of which exiv2 gives no date for, so each date
  // here comes from libheif.
  const Case cases[] = {
      {"small.heic", {2025, 5, 9, 11, 38, 44, 823}},
      {"damaged-icc.heic", {2025, 5, 9, 11, 38, 44, 823}},
      {"xmp.heic", {2021, 7, 1, 12, 0, 0, 700}},
      {"small.avif", {2025, 5, 9, 11, 38, 44, 823}},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    const std::optional<LocalStampFields> taken = media.TakenAt(kHeifFiles + "/" + c.Name, whyNot);
    ASSERT_TRUE(taken) << c.Name << ": " << whyNot;
    EXPECT_EQ(AsList(*taken), c.Expected) << c.Name;
  }
  // Dating these files through libheif must have loaded it into the process.
  EXPECT_TRUE(LibheifLoaded());

  // What libheif refuses too keeps exiv2's reason.
  std::string noise = ReadFile(kHeifFiles + "/small.heic").substr(0, 32);
  noise += std::string(512, '\x5A');
  WriteFile(folder / "noise.heic", noise);
  std::string whyNot;
  EXPECT_FALSE(media.TakenAt(folder / "noise.heic", whyNot));
  // rfind with position 0 returning 0 is a starts-with test: the reason given is exiv2's, not
  // libheif's.
  EXPECT_EQ(whyNot.rfind("its metadata cannot be read: ", 0), 0U) << whyNot;
}

TEST_F(MediaDateServiceTest, PhotosAloneNeverLoadLibavformatNorDatedHeifLibheif) {
  // A library once loaded stays in the process, so this check only means something when no earlier
  // test loaded either one; otherwise it is skipped.
  if (LibavformatLoaded() || LibheifLoaded()) {
    GTEST_SKIP() << "an earlier test of this process loaded libavformat or libheif";
  }
  MakeJpeg(folder / "a.jpg", {{kDate, "2024:01:05 09:03:07"}});
  testing::MakeHeif(folder / "b.heic", {{kDate, "2024:01:06 10:00:00"}});
  WriteFile(folder / "c.txt", "notes\n");
  for (const char* name : {"a.jpg", "b.heic", "c.txt"}) {
    std::string whyNot;
    // The dates are ignored; only which libraries the calls load matters.
    media.TakenAt(folder / name, whyNot);
  }
  EXPECT_FALSE(LibavformatLoaded());
  EXPECT_FALSE(LibheifLoaded());
  // The first video loads it.
  WriteFile(folder / "d.mp4", std::string("\0\0\0\x18"
                                          "ftypisom\0\0\x02\0isomiso2",
                                          24));
  std::string whyNot;
  media.TakenAt(folder / "d.mp4", whyNot);
  EXPECT_TRUE(LibavformatLoaded());
}

}  // namespace
}  // namespace velmora
