#include "platform/media/media_date_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/exiv2/exiv2_photo_date_service.h"
#include "platform/ffmpeg/ffmpeg_video_date_service.h"
#include "platform/media/media_content.h"
#include "platform/posix/c_path.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_descriptor.h"

namespace velmora {

namespace {

constexpr char kNotRegular[] = "not a regular file";

}  // namespace

MediaDateService::MediaDateService() = default;
MediaDateService::~MediaDateService() = default;

std::optional<LocalStampFields> MediaDateService::TakenAt(const std::string& path,
                                                          std::string& whyNot) {
  if (!posix::IsCPath(path)) {
    whyNot = posix::SystemErrorText(EINVAL);
    return std::nullopt;
  }
  // O_NONBLOCK: a FIFO put in the file's place meanwhile must not hang the batch; fstat refuses
  // it before anything is read.
  const posix::UniqueDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    whyNot = posix::SystemErrorText(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    whyNot = posix::SystemErrorText(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    whyNot = S_ISDIR(info.st_mode) ? posix::SystemErrorText(EISDIR) : std::string(kNotRegular);
    return std::nullopt;
  }
  char head[media::kContentHeadBytes] = {};
  ssize_t got = -1;
  do {
    got = ::pread(file.Get(), head, sizeof head, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    whyNot = posix::SystemErrorText(errno);
    return std::nullopt;
  }
  if (media::ContentOf(std::string_view(head, static_cast<std::size_t>(got))) ==
      media::MediaContent::Video) {
    if (!videos_) {
      videos_ = std::make_unique<FfmpegVideoDateService>();
    }
    // The very file looked at: a name swapped meanwhile changes nothing.
    return videos_->TakenAtDescriptor(file.Get(), whyNot);
  }
  if (!photos_) {
    photos_ = std::make_unique<Exiv2PhotoDateService>();
  }
  return photos_->TakenAtDescriptor(file.Get(), path, whyNot);
}

}  // namespace velmora
