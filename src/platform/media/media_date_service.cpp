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
  // The very file looked at: a name swapped meanwhile changes nothing.
  return TakenAtDescriptor(file.Get(), path, whyNot);
}

std::optional<LocalStampFields> MediaDateService::TakenAtDescriptor(int descriptor,
                                                                    const std::string& path,
                                                                    std::string& whyNot) {
  // The file services found it a regular file; a small one is then read in this one call, and
  // the size of a larger one is asked where a reader needs it, which tells any other kind.
  file_.Reset(descriptor);
  if (!file_.ReadHead(whyNot)) {
    return std::nullopt;
  }
  if (media::ContentOf(file_.Head().substr(0, media::kContentHeadBytes)) ==
      media::MediaContent::Video) {
    if (!videos_) {
      videos_ = std::make_unique<FfmpegVideoDateService>();
    }
    return videos_->TakenAt(file_, whyNot);
  }
  if (!photos_) {
    photos_ = std::make_unique<Exiv2PhotoDateService>();
  }
  return photos_->TakenAt(file_, path, whyNot);
}

}  // namespace velmora
