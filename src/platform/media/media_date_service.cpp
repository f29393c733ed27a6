#include "platform/media/media_date_service.h"

#include <string_view>

#include "platform/exiv2/exiv2_photo_date_service.h"
#include "platform/ffmpeg/ffmpeg_video_date_service.h"
#include "platform/media/media_content.h"
#include "platform/posix/read/file_to_read.h"

namespace velmora {

namespace {

constexpr char kNeitherReaderKnows[] =
    "neither an image of a format exiv2 reads nor a video of a format libavformat reads";

}  // namespace

MediaDateService::MediaDateService() = default;
MediaDateService::~MediaDateService() = default;

std::optional<LocalStampFields> MediaDateService::TakenAt(const std::string& path,
                                                          std::string& whyNot) {
  const posix::UniqueDescriptor file = posix::OpenRegularFileToRead(path, whyNot);
  if (file.Get() < 0) {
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
  const media::MediaContent content =
      media::ContentOf(file_.Head().substr(0, media::kContentHeadBytes));
  if (content == media::MediaContent::Video) {
    if (!videos_) {
      videos_ = std::make_unique<FfmpegVideoDateService>();
    }
    return videos_->TakenAt(file_, whyNot);
  }
  if (!photos_) {
    photos_ = std::make_unique<Exiv2PhotoDateService>();
  }
  std::optional<LocalStampFields> taken = photos_->TakenAt(file_, path, whyNot);
  if (!taken && photos_->FoundNoImage()) {
    // The file was no container of the video reader's either: a reason in exiv2's words alone
    // would call a file named .mp4 no image, as if it were meant to be one.
    whyNot = kNeitherReaderKnows;
  }
  if (taken || content != media::MediaContent::Heif) {
    return taken;
  }
  return HeifTakenAt(whyNot);
}

std::optional<LocalStampFields> MediaDateService::HeifTakenAt(std::string& whyNot) {
  std::string sizeWhyNot;
  const std::optional<std::uint64_t> size = file_.Size(sizeWhyNot);
  if (!size) {
    return std::nullopt;
  }
  // One budget for the file, whichever reader spends it.
  const std::uint64_t spent = file_.BytesRead();
  const std::uint64_t budget =
      spent < Exiv2PhotoDateService::kReadBudget ? Exiv2PhotoDateService::kReadBudget - spent : 0;
  const heif::HeifReading reading = heif_.Read(file_, *size, budget);
  if (reading.Outcome == heif::HeifOutcome::Read) {
    // libheif read what exiv2 could not: what its metadata holds is the file's answer.
    return photos_->TakenFromBlocks(reading.Metadata.Exif, reading.Metadata.Xmp, whyNot);
  }
  if (reading.Outcome == heif::HeifOutcome::Failed) {
    whyNot = reading.WhyNot;
  }
  // A file libheif refuses, or a libheif that cannot be loaded, leaves exiv2's reason.
  return std::nullopt;
}

}  // namespace velmora
