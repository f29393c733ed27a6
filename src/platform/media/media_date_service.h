#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/ports/photo_date_service.h"
#include "platform/heif/heif_metadata_reader.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/read/held_file_reader.h"

namespace velmora {

class Exiv2PhotoDateService;
class FfmpegVideoDateService;

// The date a photo or a video was taken, from the reader its content calls for (ContentOf in
// media_content.h): a video's from libavformat, everything else's from exiv2, whatever the
// file's name says; a HEIF or AVIF file in which exiv2 finds no date (one it cannot read, such as
// a phone's with a damaged colour profile, or a small one whose Exif it misses) from libheif,
// whose Exif and XMP exiv2 then parses. exiv2 comes first because libheif 1.15 reads a file's
// whole picture as it opens it, where exiv2 reads its metadata only. Each reader is set up the
// first time a file needs it, so a batch of photos never loads libavformat, nor libheif while
// exiv2 dates every HEIF. Only a regular file is read, through one read of its first bytes that
// both the choice and the reader take, further reads only where its format points, at most
// 16 MiB in all. Not thread-safe: one instance a thread, and several threads may each have one.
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
  // The date libheif's metadata of the file at hand holds, for a HEIF file exiv2 finds none in,
  // whose reason whyNot holds; it keeps it where libheif cannot read the file.
  std::optional<LocalStampFields> HeifTakenAt(std::string& whyNot);

  std::unique_ptr<Exiv2PhotoDateService> photos_;
  std::unique_ptr<FfmpegVideoDateService> videos_;
  heif::HeifMetadataReader heif_;
  posix::HeldFileReader file_;  // of the file at hand, its memory kept from file to file
};

}  // namespace velmora
