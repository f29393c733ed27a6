#include "platform/ffmpeg/ffmpeg_video_date_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ffmpeg/libav_library.h"
#include "platform/ffmpeg/video_container.h"
#include "platform/ffmpeg/video_date_text.h"
#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/read/file_to_read.h"

namespace velmora {

namespace {

constexpr char kNoDate[] = "no date taken in its metadata";
constexpr char kNotAVideo[] = "not a video of a format velmora reads";
constexpr char kUnreadableHeader[] = "its header cannot be read";
constexpr char kAppleCreationDate[] = "com.apple.quicktime.creationdate";
constexpr char kCreationTime[] = "creation_time";
constexpr char kAviDate[] = "date";

// The demuxers allowed to parse a file: ISO base media and QuickTime, Matroska and WebM, AVI.
// libavformat matches each name of a demuxer ("mov,mp4,m4a,3gp,3g2,mj2") against the list, for
// the one the reader picks and for any a demuxer would open inside it.
constexpr char kDemuxers[] = "mov,mp4,3gp,matroska,webm,avi";

// libavformat's buffer: a small clip comes in one read.
constexpr int kIoBufferBytes = 16384;

// Seconds from 1970 to Matroska's zero, 2001-01-01T00:00:00 UTC: a DateUTC of 0 is none written.
constexpr std::int64_t kMatroskaEpoch = 978307200;

// The file as libavformat reads it: its head, then pread on its descriptor, up to a budget of
// bytes.
struct DescriptorSource {
  posix::HeldFileReader* File = nullptr;
  std::int64_t Size = 0;
  std::int64_t Position = 0;
  std::uint64_t BytesRead = 0;
  std::uint64_t Budget = 0;
  bool OverBudget = false;
  int ReadError = 0;  // the errno of a failed read, 0 when none failed
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  DescriptorSource& source = *static_cast<DescriptorSource*>(opaque);
  const std::uint64_t room = source.Budget - source.BytesRead;
  if (room == 0) {
    source.OverBudget = true;
    return AVERROR(EFBIG);
  }
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), room));
  const std::int64_t got =
      source.File->ReadAt(static_cast<std::uint64_t>(source.Position), buffer, wanted);
  if (got < 0) {
    source.ReadError = source.File->ReadError();
    return AVERROR(source.ReadError);
  }
  if (got == 0) {
    return AVERROR_EOF;
  }
  source.Position += got;
  source.BytesRead += static_cast<std::uint64_t>(got);
  return static_cast<int>(got);
}

std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence) {
  DescriptorSource& source = *static_cast<DescriptorSource*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    return source.Size;
  }
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = source.Position;
  } else if (whence == SEEK_END) {
    base = source.Size;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  // base is in [0, 2^63); a position past the end reads as the end, as lseek's would.
  if ((offset < 0 && -offset > base) ||
      (offset > 0 && offset > std::numeric_limits<std::int64_t>::max() - base)) {
    return AVERROR(EINVAL);
  }
  source.Position = base + offset;
  return source.Position;
}

// No demuxer opens another file or URL (a QuickTime reference, a playlist entry) for a date.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

std::string Quoted(std::string_view text) {
  // Built by appending: GCC 12 at -O3 sees a false overlap in "'" + std::string (-Wrestrict).
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

// Everything libavformat holds for one file, given back on every path out.
class OpenedVideo {
 public:
  explicit OpenedVideo(const ffmpeg::LibavCalls& av) : av_(av) {}
  ~OpenedVideo() {
    if (context_ != nullptr) {
      av_.CloseInput(&context_);
    }
    if (io_ != nullptr) {
      // libavformat may have swapped the buffer given for one of its own.
      av_.FreeAndClear(&io_->buffer);
      av_.FreeIoContext(&io_);
    }
  }
  OpenedVideo(const OpenedVideo&) = delete;
  OpenedVideo& operator=(const OpenedVideo&) = delete;

  // False when memory runs out.
  bool MakeIo(DescriptorSource& source) {
    auto* buffer = static_cast<unsigned char*>(av_.Malloc(kIoBufferBytes));
    if (buffer == nullptr) {
      return false;
    }
    io_ = av_.AllocIoContext(buffer, kIoBufferBytes, 0, &source, ReadPacket, nullptr, SeekTo);
    if (io_ == nullptr) {
      av_.FreeAndClear(&buffer);
      return false;
    }
    return true;
  }

  // Reads the header with format; a libavformat error code when it cannot, else 0.
  int Open(const AVInputFormat* format) {
    AVFormatContext* context = av_.AllocContext();
    if (context == nullptr) {
      return AVERROR(ENOMEM);
    }
    // CUSTOM_IO at once, not only when avformat_open_input sets it: a context closed before that
    // would otherwise close the I/O context too, which is ours to free.
    context->pb = io_;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->io_open = RefuseOpen;
    // IGNIDX: the mov demuxer stops at the end of the movie header instead of reading every
    // fragment after it. find_stream_info's limits (probesize, max_analyze_duration, NOBUFFER)
    // do not apply: no stream is probed.
    context->flags |= AVFMT_FLAG_IGNIDX;
    context->format_whitelist = av_.DuplicateText(kDemuxers);
    if (context->format_whitelist == nullptr) {
      av_.CloseInput(&context);
      return AVERROR(ENOMEM);
    }
    // On failure libavformat frees the context itself (not the I/O context, which is ours).
    const int result = av_.OpenInput(&context, "", format, nullptr);
    if (result >= 0) {
      context_ = context;
    }
    return result;
  }

  // The text of a key of the container's metadata, exactly as libavformat names it.
  const char* Text(const char* key) const {
    const AVDictionaryEntry* entry =
        av_.DictionaryGet(context_->metadata, key, nullptr, AV_DICT_MATCH_CASE);
    return entry != nullptr ? entry->value : nullptr;
  }

 private:
  const ffmpeg::LibavCalls& av_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* context_ = nullptr;
};

// The demuxer of a container, looked up once for the process; null for none.
const AVInputFormat* DemuxerFor(const ffmpeg::LibavCalls& av, ffmpeg::VideoContainer container) {
  using ffmpeg::VideoContainer;
  static const AVInputFormat* const demuxers[] = {
      nullptr,
      av.FindInputFormat(ffmpeg::DemuxerOf(VideoContainer::QuickTime)),
      av.FindInputFormat(ffmpeg::DemuxerOf(VideoContainer::Matroska)),
      av.FindInputFormat(ffmpeg::DemuxerOf(VideoContainer::Avi)),
  };
  static_assert(static_cast<int>(VideoContainer::None) == 0 &&
                static_cast<int>(VideoContainer::QuickTime) == 1 &&
                static_cast<int>(VideoContainer::Matroska) == 2 &&
                static_cast<int>(VideoContainer::Avi) == 3);
  return demuxers[static_cast<int>(container)];
}

// A count of bytes in the largest binary unit that counts it whole: "16 MiB", "8 KiB".
std::string BytesText(std::uint64_t bytes) {
  if (bytes != 0 && bytes % (1U << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes != 0 && bytes % (1U << 10) == 0) {
    return std::to_string(bytes >> 10) + " KiB";
  }
  return std::to_string(bytes) + " bytes";
}

// libavformat's text for an error code.
std::string ErrorText(const ffmpeg::LibavCalls& av, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av.ErrorText(error, text, sizeof text);
  return text;
}

// The C library reads the zone first, so that the cache reads the one it reads.
posix::LocalTimeCache ZoneAsTheLibraryReadsIt() {
  ::tzset();
  return posix::LocalTimeCache();
}

// A key of the container's metadata that may hold the date taken, in the order they are tried.
struct DateKey {
  const char* Name;
  const char* What;  // what the reasons call it
  bool ApplyZone;    // a zone it names makes it an instant, to be shown in local time
  bool AviOnly;
};

constexpr DateKey kDateKeys[] = {
    {kAppleCreationDate, "creation date", false, false},
    {kCreationTime, "creation time", true, false},
    {kAviDate, "date", true, true},
};

// What one key's text gave: a date, else a reason, else (an unknown date) neither.
struct Reading {
  std::optional<LocalStampFields> Date;
  std::string WhyNot;
};

Reading ReadDateKey(const DateKey& key, const char* text, bool matroska,
                    posix::LocalTimeCache& localTime) {
  const ffmpeg::VideoDateText date = ffmpeg::ReadVideoDateText(text);
  const std::string named = std::string("its ") + key.What + " " + Quoted(text);
  Reading reading;
  switch (date.Kind) {
    case ffmpeg::VideoDateKind::Unknown:
      return reading;
    case ffmpeg::VideoDateKind::DayOnly:
      reading.WhyNot = named + " has no time of day";
      return reading;
    case ffmpeg::VideoDateKind::Other:
      reading.WhyNot = named + " is not a date and time";
      return reading;
    case ffmpeg::VideoDateKind::Date:
      break;
  }
  if (!key.ApplyZone || !date.OffsetMinutes) {
    reading.Date = date.Fields;
    return reading;
  }
  const std::optional<std::int64_t> seconds = ffmpeg::UtcSecondsOf(date);
  if (!seconds) {
    reading.WhyNot = named + " is no valid date and time";
  } else if (*seconds <= 0 || (matroska && *seconds == kMatroskaEpoch && date.Nanoseconds == 0)) {
    reading.WhyNot = std::string("its ") + key.What + " was never set (" + Quoted(text) + ")";
  } else {
    reading.Date = localTime.LocalStampOf(*seconds, date.Nanoseconds);
  }
  return reading;
}

}  // namespace

FfmpegVideoDateService::FfmpegVideoDateService() : FfmpegVideoDateService(Limits{}) {}

FfmpegVideoDateService::FfmpegVideoDateService(Limits limits)
    : limits_(limits), localTime_(ZoneAsTheLibraryReadsIt()) {}

FfmpegVideoDateService::~FfmpegVideoDateService() = default;

std::optional<LocalStampFields> FfmpegVideoDateService::TakenAt(const std::string& path,
                                                                std::string& whyNot) {
  lastBytesRead_ = 0;
  const posix::UniqueDescriptor file = posix::OpenRegularFileToRead(path, whyNot);
  if (file.Get() < 0) {
    return std::nullopt;
  }
  return TakenAtRegularFile(file.Get(), whyNot);
}

std::optional<LocalStampFields> FfmpegVideoDateService::TakenAtDescriptor(int descriptor,
                                                                          std::string& whyNot) {
  lastBytesRead_ = 0;
  if (!posix::IsRegularFile(descriptor, whyNot)) {
    return std::nullopt;
  }
  return TakenAtRegularFile(descriptor, whyNot);
}

std::optional<LocalStampFields> FfmpegVideoDateService::TakenAtRegularFile(int descriptor,
                                                                           std::string& whyNot) {
  posix::HeldFileReader file(descriptor);
  if (!file.ReadHead(whyNot)) {
    return std::nullopt;
  }
  return TakenAt(file, whyNot);
}

std::optional<LocalStampFields> FfmpegVideoDateService::TakenAt(posix::HeldFileReader& file,
                                                                std::string& whyNot) {
  lastBytesRead_ = 0;
  // The container is told by its first bytes (ContainerOf says why not by libavformat's probe).
  const ffmpeg::VideoContainer container =
      ffmpeg::ContainerOf(file.Head().substr(0, ffmpeg::kContainerHeadBytes));
  if (container == ffmpeg::VideoContainer::None) {
    whyNot = kNotAVideo;
    return std::nullopt;
  }
  const std::optional<std::uint64_t> size = file.Size(whyNot);
  if (!size) {
    return std::nullopt;
  }
  const ffmpeg::LibavCalls* av = ffmpeg::Libav(whyNot);
  if (av == nullptr) {
    return std::nullopt;
  }

  DescriptorSource source;
  source.File = &file;
  source.Size = static_cast<std::int64_t>(
      std::min<std::uint64_t>(*size, std::numeric_limits<std::int64_t>::max()));
  source.Budget = limits_.ReadBudget;
  struct Tally {
    const DescriptorSource& Source;
    std::uint64_t& Total;
    ~Tally() { Total = Source.BytesRead; }
  } tally{source, lastBytesRead_};
  // A reason for a file libavformat could not go through, from what the reads met first.
  const auto failure = [&](const std::string& otherwise) {
    if (source.OverBudget) {
      return "its header takes more than the " + BytesText(limits_.ReadBudget) +
             " velmora reads of a video";
    }
    if (source.ReadError != 0) {
      return posix::SystemErrorText(source.ReadError);
    }
    return otherwise;
  };

  OpenedVideo video(*av);
  if (!video.MakeIo(source)) {
    whyNot = posix::SystemErrorText(ENOMEM);
    return std::nullopt;
  }
  const AVInputFormat* format = DemuxerFor(*av, container);
  if (format == nullptr) {
    whyNot =
        "libavformat cannot be used: it has no demuxer " + Quoted(ffmpeg::DemuxerOf(container));
    return std::nullopt;
  }
  const bool matroska = container == ffmpeg::VideoContainer::Matroska;
  const bool avi = container == ffmpeg::VideoContainer::Avi;
  if (const int error = video.Open(format); error < 0) {
    whyNot = failure(std::string(kUnreadableHeader) + ": " + ErrorText(*av, error));
    return std::nullopt;
  }

  // The first key that holds anything gives the date or the reason; a key whose date is
  // unknown (left all zeros) gives way to the next, as a photo's zeroed Exif date does.
  const char* unknown = nullptr;
  for (const DateKey& key : kDateKeys) {
    const char* text = key.AviOnly && !avi ? nullptr : video.Text(key.Name);
    if (text == nullptr) {
      continue;
    }
    Reading reading = ReadDateKey(key, text, matroska, localTime_);
    if (reading.Date) {
      return reading.Date;
    }
    if (!reading.WhyNot.empty()) {
      whyNot = std::move(reading.WhyNot);
      return std::nullopt;
    }
    if (unknown == nullptr) {
      unknown = text;
    }
  }
  whyNot = unknown != nullptr ? "its date taken is empty or unknown (" + Quoted(unknown) + ")"
                              : std::string(kNoDate);
  return std::nullopt;
}

}  // namespace velmora
