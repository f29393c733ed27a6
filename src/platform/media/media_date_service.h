#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/batch/photo_date_service.h"

namespace velmora {

class Exiv2PhotoDateService;
class FfmpegVideoDateService;

// The date a photo or a video was taken, from the reader its content calls for (ContentOf in
// media_content.h): a video's from libavformat, everything else's from exiv2, whatever the
// file's name says. Each reader is set up the first time a file needs it, so a batch of photos
// never loads libavformat. Only a regular file is read. Not thread-safe: one instance a thread.
class MediaDateService final : public PhotoDateService {
 public:
  MediaDateService();
  ~MediaDateService() override;
  MediaDateService(const MediaDateService&) = delete;
  MediaDateService& operator=(const MediaDateService&) = delete;

  std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) override;

 private:
  std::unique_ptr<Exiv2PhotoDateService> photos_;
  std::unique_ptr<FfmpegVideoDateService> videos_;
};

}  // namespace velmora
