#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ports/photo_date_service.h"
#include "platform/posix/read/held_file_reader.h"
#include "platform/posix/time/local_time_cache.h"

namespace velmora {

// The moment a video was taken, read with libavformat from the header of its container: MP4,
// MOV, 3GP and M4V (the mov demuxer), Matroska and WebM, AVI. In order:
// - com.apple.quicktime.creationdate, the phone's own wall-clock date beside the container's:
//   the date and time as written, its offset not applied (the camera's clock, as a photo's Exif
//   date is);
// - creation_time: in MP4 and MOV the movie header's, in Matroska its DateUTC, both UTC, turned
//   into local time by the zone's rules at that date as the file-system stamps are. A creation
//   time written without a zone (an AVI's IDIT chunk, as libavformat gives it) is the camera's
//   clock as written. One at or before 1970-01-01T00:00:00 UTC, or at Matroska's own zero
//   (2001-01-01T00:00:00), was never set;
// - in an AVI, the date of its INFO list (ICRD), where it holds a time of day.
//
// libavformat parses untrusted bytes, so it sees them only through this reader: one regular file,
// read by pread on the descriptor checked (no second open by name), at most a budget of bytes
// per file; only the three demuxers above; no other file or URL ever opened (the demuxers'
// references to further files are refused); only the header read, no stream probed or decoded;
// its log silenced. Every file gets a date or a reason; nothing is raised. libavformat itself is
// loaded on the first file read (see libav_library.h); where it cannot be, every video gets that
// as its reason. Not thread-safe: one instance per thread.
class FfmpegVideoDateService final : public PhotoDateService {
 public:
  // What reading one file may cost. The header of an MP4 or MOV holds the sample tables of the
  // whole clip (about 3 MiB an hour of video with its sound, as ffmpeg writes it); the budget
  // leaves room for some five hours, while a file that claims more (a hostile or broken one) costs
  // no more than that. A file of small clips reads a few KiB.
  struct Limits {
    std::uint64_t ReadBudget = std::uint64_t{16} << 20;
  };

  FfmpegVideoDateService();
  explicit FfmpegVideoDateService(Limits limits);
  ~FfmpegVideoDateService() override;
  FfmpegVideoDateService(const FfmpegVideoDateService&) = delete;
  FfmpegVideoDateService& operator=(const FfmpegVideoDateService&) = delete;

  std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) override;

  // The same for a file already open for reading, through descriptor; it is read with pread, so
  // neither its offset nor its open state change, and the caller keeps it.
  std::optional<LocalStampFields> TakenAtDescriptor(int descriptor, std::string& whyNot);

  // The same for a file whose head file has read already, of a descriptor known to be a regular
  // file's: libavformat's reads of the head come from it.
  std::optional<LocalStampFields> TakenAt(posix::HeldFileReader& file, std::string& whyNot);

  // The bytes the last file cost libavformat: what a hostile file can make it read.
  std::uint64_t LastBytesRead() const { return lastBytesRead_; }

 private:
  // TakenAtDescriptor's reading, for a descriptor already known to be a regular file's.
  std::optional<LocalStampFields> TakenAtRegularFile(int descriptor, std::string& whyNot);

  Limits limits_;
  posix::LocalTimeCache localTime_;
  std::uint64_t lastBytesRead_ = 0;
};

}  // namespace velmora
