#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/batch/photo_date_service.h"
#include "platform/posix/descriptor_date_reader.h"
#include "platform/posix/held_file_reader.h"

namespace velmora {

class Exiv2PhotoDateService;
class FfmpegVideoDateService;

// The date a photo or a video was taken, from the reader its content calls for (ContentOf in
// media_content.h): a video's from libavformat, everything else's from exiv2, whatever the
// file's name says. Each reader is set up the first time a file needs it, so a batch of photos
// never loads libavformat. Only a regular file is read, through one read of its first bytes that
// both the choice and the reader take, and further reads only where its format points. Not
// thread-safe: one instance a thread, and several threads may each have one.
class MediaDateService final : public PhotoDateService, public posix::DescriptorDateReader {
 public:
  MediaDateService();
  ~MediaDateService() override;
  MediaDateService(const MediaDateService&) = delete;
  MediaDateService& operator=(const MediaDateService&) = delete;

  std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) override;
  // For a descriptor the file services hold: the batch's file, never opened again.
  std::optional<LocalStampFields> TakenAtDescriptor(int descriptor, const std::string& path,
                                                    std::string& whyNot) override;

 private:
  std::unique_ptr<Exiv2PhotoDateService> photos_;
  std::unique_ptr<FfmpegVideoDateService> videos_;
  posix::HeldFileReader file_;  // of the file at hand, its memory kept from file to file
};

}  // namespace velmora
