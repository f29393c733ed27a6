// make_dated_videos TEMPLATE FOLDER COUNT: writes COUNT copies of the MP4 TEMPLATE (one ffmpeg
// made), VID_0000.mp4 on, each created one minute and a second after the one before it (from
// 2024-01-05 09:03:07 UTC on): the creation and modification times of the movie, track and media
// headers are set in each copy, so both readers of the benchmark find a camera's usual header.
// Making a thousand files with ffmpeg itself would take minutes. Each file's last-write stamp is
// its creation time too, so that under TZ=UTC the batch that names files after their stamps
// gives them the names --taken does (bench/batch/taken_ratio.sh compares the two).
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Seconds from 1904-01-01, the epoch of the times in an MP4, to 1970-01-01.
constexpr std::uint64_t kSeconds1904To1970 = 2082844800;
// 2024-01-05 09:03:07 UTC, in seconds since 1970.
constexpr std::uint64_t kFirst = 1704445387;

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

void PutBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  }
}

// Sets the times of every version-0 mvhd, tkhd and mdhd box among the boxes in [begin, end),
// going into the boxes that hold them. False when a box runs past its parent.
bool SetTimes(std::string& bytes, std::size_t begin, std::size_t end, std::uint32_t time) {
  for (std::size_t at = begin; at + 8 <= end;) {
    const std::uint32_t size = BigEndian32(bytes, at);
    if (size < 8 || at + size > end) {
      return false;
    }
    const std::string type = bytes.substr(at + 4, 4);
    if (type == "moov" || type == "trak" || type == "mdia") {
      if (!SetTimes(bytes, at + 8, at + size, time)) {
        return false;
      }
    } else if ((type == "mvhd" || type == "tkhd" || type == "mdhd") && size >= 20 &&
               bytes[at + 8] == 0) {
      PutBigEndian32(bytes, at + 12, time);  // creation
      PutBigEndian32(bytes, at + 16, time);  // modification
    }
    at += size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_dated_videos TEMPLATE FOLDER COUNT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string video((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string folder = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  for (long i = 0; i < count; ++i) {
    const auto time = static_cast<std::uint32_t>(kSeconds1904To1970 + kFirst +
                                                 static_cast<std::uint64_t>(i) * 61);
    if (!SetTimes(video, 0, video.size(), time)) {
      std::fprintf(stderr, "make_dated_videos: %s is no MP4 of whole boxes\n", argv[1]);
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/VID_%04ld.mp4", i);
    std::ofstream out(folder + name, std::ios::binary);
    out << video;
    out.close();
    const std::time_t stamp = static_cast<std::time_t>(kFirst + static_cast<std::uint64_t>(i) * 61);
    const struct timespec stamps[2] = {{stamp, 0}, {stamp, 0}};
    if (!out || ::utimensat(AT_FDCWD, (folder + name).c_str(), stamps, 0) != 0) {
      std::fprintf(stderr, "make_dated_videos: cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
