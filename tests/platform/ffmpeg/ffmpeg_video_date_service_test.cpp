#include "platform/ffmpeg/ffmpeg_video_date_service.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ffmpeg/libav_library.h"
#include "platform/ffmpeg/video_files.h"
#include "platform/posix/caught_standard_error.h"
#include "platform/posix/stamp_fields_list.h"
#include "platform/posix/test_files.h"
#include "platform/posix/zone_scope.h"

// The video reader on files the ffmpeg command makes: every container it reads, in two zones,
// and the files it keeps with a reason.

namespace velmora {
namespace {

using testing::AsList;
using testing::CaughtStandardError;
using testing::MakeVideo;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using testing::ZoneScope;

constexpr char kAppleKey[] = "com.apple.quicktime.creationdate=";
// 1970-01-01T00:00:00 as an MP4 holds it: seconds since 1904-01-01.
constexpr std::uint32_t kUnixEpochIn1904 = 2082844800;

// How to make each video the tests read; each test makes those it reads, once per program.
void MakeNamedVideo(const TempFolder& v, const std::string& name) {
  const std::string path = v / name;
  const auto apple = [](const char* date) { return std::string(kAppleKey) + date; };
  if (name == "winter.mp4") {
    MakeVideo(path, {"-metadata", "creation_time=2024-01-15T10:00:00Z"});
  } else if (name == "summer.mp4") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
  } else if (name == "phone.mov") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z", "-movflags",
                     "use_metadata_tags", "-metadata", apple("2024-06-01T12:34:56.789+0200")});
  } else if (name == "zeroed.mov") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z", "-movflags",
                     "use_metadata_tags", "-metadata", apple("0000-00-00T00:00:00+0000")});
  } else if (name == "feb30.mov") {
    MakeVideo(path,
              {"-movflags", "use_metadata_tags", "-metadata", apple("2024-02-30T10:00:00+0100")});
  } else if (name == "garbled.mov") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z", "-movflags",
                     "use_metadata_tags", "-metadata", apple("yesterday")});
  } else if (name == "badtime.mov") {
    // ffmpeg cannot put such a time into the movie header, but keeps its text as a key.
    MakeVideo(path, {"-movflags", "use_metadata_tags", "-metadata",
                     "creation_time=2024-02-30T10:00:00Z"});
  } else if (name == "clip.3gp") {
    // 3GP's codec (H.263) takes only its own picture sizes.
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z"}, "176x144");
  } else if (name == "clip.m4v") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
  } else if (name == "winter.mkv") {
    // Matroska keeps the time to the nanosecond; an MP4's movie header to the second.
    MakeVideo(path, {"-metadata", "creation_time=2024-01-15T10:00:00.123456Z"});
  } else if (name == "summer.webm") {
    MakeVideo(path, {"-c:v", "libvpx", "-metadata", "creation_time=2024-06-01T10:00:00Z"});
  } else if (name == "epoch.mkv") {
    MakeVideo(path, {"-metadata", "creation_time=2001-01-01T00:00:00Z"});
  } else if (name == "none.mp4") {
    MakeVideo(path, {});
  } else if (name == "zero.mp4") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
    testing::SetMovieHeaderCreation(path, kUnixEpochIn1904);
  } else if (name == "camera.avi") {
    // A camera's AVI: the IDIT chunk, beside the INFO list's day.
    MakeVideo(path, {"-metadata", "date=2024-06-01"});
    testing::AddAviDateChunk(path, "Sat Jun 01 12:34:56 2024\n");
  } else if (name == "slashes.avi") {
    MakeVideo(path, {});
    testing::AddAviDateChunk(path, "2024/06/01 12:34:56");
  } else if (name == "info.avi") {
    MakeVideo(path, {"-metadata", "date=2024-06-01 08:09:10"});
  } else if (name == "day.avi") {
    MakeVideo(path, {"-metadata", "date=2024-06-01"});
  } else if (name == "clip.ts") {
    MakeVideo(path, {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
  } else {
    throw std::runtime_error("no recipe for " + name);
  }
}

class FfmpegVideoDateServiceTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    delete videos_;
    videos_ = nullptr;
    made_.clear();
  }
  void SetUp() override {
    if (!testing::HaveFfmpeg()) {
      GTEST_SKIP() << "the ffmpeg command is not installed: no video to read";
    }
    if (videos_ == nullptr) {
      videos_ = new TempFolder;
    }
  }

  // The path of a video of MakeNamedVideo's, made the first time it is asked for.
  static std::string Video(const std::string& name) {
    if (made_.insert(name).second) {
      MakeNamedVideo(*videos_, name);
    }
    return *videos_ / name;
  }

  static TempFolder* videos_;
  static std::set<std::string> made_;
  TempFolder folder;
};

TempFolder* FfmpegVideoDateServiceTest::videos_ = nullptr;
std::set<std::string> FfmpegVideoDateServiceTest::made_;

TEST_F(FfmpegVideoDateServiceTest, ReadsEachContainersDateInTheZoneOfItsDay) {
  struct Case {
    const char* Name;
    std::vector<std::int64_t> Berlin;
    std::vector<std::int64_t> NewYork;
  };
  const Case cases[] = {
      // UTC creation times, in local time by the rules of each date.
      {"winter.mp4", {2024, 1, 15, 11, 0, 0, 0}, {2024, 1, 15, 5, 0, 0, 0}},
      {"summer.mp4", {2024, 6, 1, 12, 0, 0, 0}, {2024, 6, 1, 6, 0, 0, 0}},
      {"clip.3gp", {2024, 6, 1, 12, 0, 0, 0}, {2024, 6, 1, 6, 0, 0, 0}},
      {"clip.m4v", {2024, 6, 1, 12, 0, 0, 0}, {2024, 6, 1, 6, 0, 0, 0}},
      {"winter.mkv", {2024, 1, 15, 11, 0, 0, 123}, {2024, 1, 15, 5, 0, 0, 123}},
      {"summer.webm", {2024, 6, 1, 12, 0, 0, 0}, {2024, 6, 1, 6, 0, 0, 0}},
      // The phone's wall clock wins over the container's time, its offset not applied.
      {"phone.mov", {2024, 6, 1, 12, 34, 56, 789}, {2024, 6, 1, 12, 34, 56, 789}},
      // ... unless it is left all zeros.
      {"zeroed.mov", {2024, 6, 1, 12, 0, 0, 0}, {2024, 6, 1, 6, 0, 0, 0}},
      // The fields as the phone wrote them; MakeDateSerial is the judge of a 30 February.
      {"feb30.mov", {2024, 2, 30, 10, 0, 0, 0}, {2024, 2, 30, 10, 0, 0, 0}},
      // An AVI's dates are the camera's clock: IDIT first, then the INFO list's.
      {"camera.avi", {2024, 6, 1, 12, 34, 56, 0}, {2024, 6, 1, 12, 34, 56, 0}},
      {"slashes.avi", {2024, 6, 1, 12, 34, 56, 0}, {2024, 6, 1, 12, 34, 56, 0}},
      {"info.avi", {2024, 6, 1, 8, 9, 10, 0}, {2024, 6, 1, 8, 9, 10, 0}},
  };
  for (const bool newYork : {false, true}) {
    const ZoneScope zone(newYork ? "America/New_York" : "Europe/Berlin");
    FfmpegVideoDateService videos;
    for (const Case& c : cases) {
      std::string whyNot;
      const std::optional<LocalStampFields> taken = videos.TakenAt(Video(c.Name), whyNot);
      ASSERT_TRUE(taken) << c.Name << ": " << whyNot;
      EXPECT_EQ(AsList(*taken), newYork ? c.NewYork : c.Berlin)
          << c.Name << (newYork ? " in New York" : " in Berlin");
    }
  }
}

TEST_F(FfmpegVideoDateServiceTest, AVideoWithoutAUsableDateHasItsReasonAndLibavformatStaysSilent) {
  // A recording cut off before its movie header was written, as when a phone's battery dies.
  const std::string summer = ReadFile(Video("summer.mp4"));
  WriteFile(folder / "cut.mp4",
            summer.substr(0, testing::detail::FindBox(summer, 0, summer.size(), "moov")));
  std::mt19937 random(20240601);
  std::string noise(4096, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  WriteFile(folder / "noise.mp4", noise);
  WriteFile(folder / "text.mp4", "not a video\n");
  WriteFile(folder / "empty.mp4", "");
  ASSERT_EQ(::mkfifo((folder / "fifo.mp4").c_str(), 0600), 0);
  ::mkdir((folder / "folder.mp4").c_str(), 0700);

  struct Case {
    std::string Path;
    std::string Reason;  // the start of it
  };
  const Case cases[] = {
      {Video("none.mp4"), "no date taken in its metadata"},
      {Video("zero.mp4"), "its creation time was never set ('1970-01-01T00:00:00.000000Z')"},
      {Video("epoch.mkv"), "its creation time was never set ('2001-01-01T00:00:00.000000Z')"},
      {Video("garbled.mov"), "its creation date 'yesterday' is not a date and time"},
      {Video("badtime.mov"), "its creation time '2024-02-30T10:00:00Z' is no valid date and time"},
      {Video("day.avi"), "its date '2024-06-01' has no time of day"},
      // A container libavformat knows, but not one the reader lets it parse.
      {Video("clip.ts"), "not a video of a format velmora reads"},
      {folder / "cut.mp4", "its header cannot be read: "},
      {folder / "noise.mp4", "not a video of a format velmora reads"},
      {folder / "text.mp4", "not a video of a format velmora reads"},
      {folder / "empty.mp4", "not a video of a format velmora reads"},
      {folder / "fifo.mp4", "not a regular file"},
      {folder / "folder.mp4", "Is a directory"},
      {folder / "gone.mp4", "No such file or directory"},
  };
  CaughtStandardError caught(folder / "stderr");
  FfmpegVideoDateService videos;
  for (const Case& c : cases) {
    std::string whyNot;
    EXPECT_FALSE(videos.TakenAt(c.Path, whyNot)) << c.Path;
    EXPECT_EQ(whyNot.substr(0, c.Reason.size()), c.Reason) << c.Path << ": " << whyNot;
  }
  EXPECT_EQ(caught.Release(), "");
}

TEST_F(FfmpegVideoDateServiceTest, EveryCutOfAVideoGivesADateOrAReason) {
  FfmpegVideoDateService videos;
  for (const char* name : {"phone.mov", "winter.mkv", "camera.avi"}) {
    const std::string whole = ReadFile(Video(name));
    for (std::size_t size = 0; size < whole.size(); size += 13) {
      WriteFile(folder / "cut", whole.substr(0, size));
      std::string whyNot;
      const std::optional<LocalStampFields> taken = videos.TakenAt(folder / "cut", whyNot);
      EXPECT_TRUE(taken || !whyNot.empty()) << name << " cut at " << size;
    }
  }
}

TEST_F(FfmpegVideoDateServiceTest, ReadsNoMoreThanTheHeaderNeedsNorPastItsBudget) {
  // A 4 GiB movie: the header's ftyp, a sparse mdat of 4 GiB, then the movie header.
  const std::string summer = ReadFile(Video("summer.mp4"));
  const std::size_t moov = testing::detail::FindBox(summer, 0, summer.size(), "moov");
  ASSERT_NE(moov, std::string::npos);
  constexpr std::uint64_t kMdat = std::uint64_t{4} << 30;
  std::string mdat = std::string("\0\0\0\x01mdat", 8);
  for (int shift = 56; shift >= 0; shift -= 8) {
    mdat += static_cast<char>(((kMdat + 16) >> shift) & 0xFF);
  }
  const std::string ftyp = summer.substr(0, testing::detail::BigEndian32(summer, 0));
  const auto sparse = [&](const std::string& name, const std::string& head, std::uint64_t size,
                          const std::string& tail) {
    WriteFile(folder / name, head);
    ASSERT_EQ(::truncate((folder / name).c_str(), static_cast<off_t>(size)), 0);
    if (!tail.empty()) {
      std::FILE* file = std::fopen((folder / name).c_str(), "ab");
      ASSERT_NE(file, nullptr);
      ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), file), tail.size());
      std::fclose(file);
    }
  };
  sparse("big.mp4", ftyp + mdat, ftyp.size() + 16 + kMdat, summer.substr(moov));
  // A hostile one that starts like an MP4: its ftyp, then 4 GiB of nothing.
  sparse("hollow.mp4", ftyp, std::uint64_t{4} << 30, "");
  // ... and a Matroska file of the same kind, which its demuxer scans for the next element.
  sparse("hollow.mkv", ReadFile(Video("winter.mkv")).substr(0, 64), std::uint64_t{4} << 30, "");

  const ZoneScope zone("Europe/Berlin");
  FfmpegVideoDateService videos;
  std::string whyNot;
  const std::optional<LocalStampFields> taken = videos.TakenAt(folder / "big.mp4", whyNot);
  ASSERT_TRUE(taken) << whyNot;
  EXPECT_EQ(AsList(*taken), (std::vector<std::int64_t>{2024, 6, 1, 12, 0, 0, 0}));
  EXPECT_LT(videos.LastBytesRead(), 64U << 10);
  EXPECT_FALSE(videos.TakenAt(folder / "hollow.mp4", whyNot));
  EXPECT_LT(videos.LastBytesRead(), 64U << 10) << whyNot;

  FfmpegVideoDateService budgeted(FfmpegVideoDateService::Limits{std::uint64_t{1} << 20});
  EXPECT_FALSE(budgeted.TakenAt(folder / "hollow.mkv", whyNot));
  EXPECT_EQ(whyNot, "its header takes more than the 1 MiB velmora reads of a video");
  EXPECT_EQ(budgeted.LastBytesRead(), std::uint64_t{1} << 20);
}

TEST_F(FfmpegVideoDateServiceTest, AMovieHeaderLongerThanTheBudgetIsAReason) {
  // A minute at 30 frames a second: a header of some 20 KiB of sample tables after the frames.
  MakeVideo(folder / "minute.mp4", {"-r", "30", "-metadata", "creation_time=2024-06-01T10:00:00Z"},
            "16x16", "60");
  const ZoneScope zone("Europe/Berlin");
  FfmpegVideoDateService whole;
  std::string whyNot;
  ASSERT_TRUE(whole.TakenAt(folder / "minute.mp4", whyNot)) << whyNot;
  FfmpegVideoDateService budgeted(FfmpegVideoDateService::Limits{8192});
  EXPECT_FALSE(budgeted.TakenAt(folder / "minute.mp4", whyNot));
  EXPECT_EQ(whyNot, "its header takes more than the 8 KiB velmora reads of a video");
}

TEST_F(FfmpegVideoDateServiceTest, AHeaderThatClaimsAHugeTableIsRefusedItsMemory) {
  // The keys of the phone's metadata (moov/udta/meta/keys) claim 64 million entries: libavformat
  // would zero half a gigabyte for them, and free each one, before it finds them missing.
  std::string bytes = ReadFile(Video("phone.mov"));
  const auto child = [&](std::size_t parent, std::size_t header, const char* type) {
    const std::size_t begin = parent + header;
    return testing::detail::FindBox(bytes, begin,
                                    parent + testing::detail::BigEndian32(bytes, parent), type);
  };
  const std::size_t moov = testing::detail::FindBox(bytes, 0, bytes.size(), "moov");
  ASSERT_NE(moov, std::string::npos);
  const std::size_t udta = child(moov, 8, "udta");
  ASSERT_NE(udta, std::string::npos);
  const std::size_t meta = child(udta, 8, "meta");
  ASSERT_NE(meta, std::string::npos);
  const std::size_t keys = child(meta, 12, "keys");  // meta is a full box: version and flags
  ASSERT_NE(keys, std::string::npos);
  bytes.replace(keys + 12, 4, std::string("\x04\0\0\0", 4));
  WriteFile(folder / "greedy.mov", bytes);

  FfmpegVideoDateService videos;
  std::string whyNot;
  EXPECT_FALSE(videos.TakenAt(folder / "greedy.mov", whyNot));
  EXPECT_EQ(whyNot, "its header cannot be read: Cannot allocate memory");
}

TEST_F(FfmpegVideoDateServiceTest, ReadsThroughADescriptorItIsGiven) {
  const ZoneScope zone("Europe/Berlin");
  FfmpegVideoDateService videos;
  WriteFile(folder / "held.mp4", ReadFile(Video("summer.mp4")));
  const int held = ::open((folder / "held.mp4").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The name is gone and the offset is elsewhere: neither matters, and neither changes.
  ASSERT_EQ(::unlink((folder / "held.mp4").c_str()), 0);
  ASSERT_EQ(::lseek(held, 100, SEEK_SET), 100);
  std::string whyNot;
  const std::optional<LocalStampFields> taken = videos.TakenAtDescriptor(held, whyNot);
  ASSERT_TRUE(taken) << whyNot;
  EXPECT_EQ(AsList(*taken), (std::vector<std::int64_t>{2024, 6, 1, 12, 0, 0, 0}));
  EXPECT_EQ(::lseek(held, 0, SEEK_CUR), 100);
  ::close(held);

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  EXPECT_FALSE(videos.TakenAtDescriptor(pipe[0], whyNot));
  EXPECT_EQ(whyNot, "not a regular file");
  ::close(pipe[0]);
  ::close(pipe[1]);
  EXPECT_FALSE(videos.TakenAtDescriptor(-1, whyNot));
  EXPECT_EQ(whyNot, "Bad file descriptor");
}

TEST(LibavLibrary, LoadsTheLibraryOfItsHeadersOrSaysWhyNot) {
  std::string whyNot;
  ffmpeg::LibavCalls calls;
  EXPECT_TRUE(ffmpeg::detail::LoadLibav(ffmpeg::detail::LibavformatSoname(), calls, whyNot))
      << whyNot;
  EXPECT_NE(calls.OpenInput, nullptr);
  EXPECT_NE(ffmpeg::Libav(whyNot), nullptr);

  ffmpeg::LibavCalls none;
  EXPECT_FALSE(ffmpeg::detail::LoadLibav("libvelmora-no-such-library.so.0", none, whyNot));
  EXPECT_EQ(whyNot.rfind("libavformat cannot be loaded: libvelmora-no-such-library.so.0: ", 0), 0U)
      << whyNot;
  EXPECT_FALSE(ffmpeg::detail::LoadLibav("libm.so.6", none, whyNot));
  EXPECT_EQ(whyNot, "libavformat cannot be used: it has no avformat_alloc_context");
  EXPECT_EQ(none.OpenInput, nullptr);
}

}  // namespace
}  // namespace velmora
