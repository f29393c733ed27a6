// Arbitrary bytes as a video file: the video-date service must answer a date or a reason for
// every input, raise nothing, read no more than its budget and write nothing of libavformat's to
// standard error. The same bytes go to the reader of the date texts, which the service hands
// whatever a container's metadata holds, and to the look at a file's first bytes that picks its
// reader.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ffmpeg/ffmpeg_video_date_service.h"
#include "platform/ffmpeg/video_date_text.h"
#include "platform/media/media_content.h"

namespace {

// The input's file: in memory, so each input costs no disk I/O, and read through its descriptor
// as the batch's own descriptors are.
int Scratch() {
  static const int descriptor = ::memfd_create("velmora-video-fuzz", MFD_CLOEXEC);
  if (descriptor < 0) std::abort();
  return descriptor;
}

void CheckText(std::string_view text) {
  using velmora::ffmpeg::VideoDateKind;
  const velmora::ffmpeg::VideoDateText date = velmora::ffmpeg::ReadVideoDateText(text);
  const velmora::LocalStampFields& f = date.Fields;
  if (date.Kind == VideoDateKind::Date || date.Kind == VideoDateKind::DayOnly) {
    // Every field comes from two or four digits; the milliseconds from three.
    if (f.Year < 0 || f.Year > 9999 || f.Month < 0 || f.Month > 99 || f.Day < 0 || f.Day > 99 ||
        f.Hour < 0 || f.Hour > 99 || f.Minute < 0 || f.Minute > 99 || f.Second < 0 ||
        f.Second > 99 || f.Millisecond < 0 || f.Millisecond > 999 || date.Nanoseconds > 999999999 ||
        static_cast<std::uint32_t>(f.Millisecond) != date.Nanoseconds / 1000000) {
      std::abort();
    }
  }
  if (date.OffsetMinutes && (date.Kind != VideoDateKind::Date || *date.OffsetMinutes < -5999 ||
                             *date.OffsetMinutes > 5999)) {
    std::abort();
  }
  const std::optional<std::int64_t> seconds = velmora::ffmpeg::UtcSecondsOf(date);
  // From year 1 to 9999, give or take the offset's hundred hours.
  if (seconds && (*seconds < -62135596800 - 360000 || *seconds > 253402300799 + 360000)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static velmora::FfmpegVideoDateService videos;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  CheckText(text);
  velmora::media::ContentOf(text.substr(0, velmora::media::kContentHeadBytes));

  const int file = Scratch();
  if (::ftruncate(file, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(file, bytes, size, 0) != static_cast<ssize_t>(size)) std::abort();
  std::string whyNot;
  const std::optional<velmora::LocalStampFields> taken = videos.TakenAtDescriptor(file, whyNot);
  if (!taken && whyNot.empty()) std::abort();  // every file without a date has its reason
  if (videos.LastBytesRead() > velmora::FfmpegVideoDateService::Limits{}.ReadBudget) std::abort();
  return 0;
}
