#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/photo_date_service.h"
#include "platform/posix/read/held_file_reader.h"

namespace Exiv2 {
class ExifData;
class XmpData;
}  // namespace Exiv2

namespace velmora {

// The date taken as exiv2 reads it from any format it knows (JPEG, PNG, TIFF and the raw formats,
// HEIF, AVIF and CR3 where the library was built with BMFF support): Exif.Photo.DateTimeOriginal
// with Exif.Photo.SubSecTimeOriginal as its fraction, else Xmp.exif.DateTimeOriginal. Only a
// regular file is read: the one opened and checked, even if its name is swapped meanwhile. All
// that exiv2 raises becomes a reason, and its own log messages are silenced for the life of the
// process.
//
// exiv2 reads where its format keeps the metadata and no further (exiv2::MetadataWindow): a
// JPEG's segments before its first scan, a PNG's chunks before its image data, the rest of a
// file where the format points, at most kReadBudget bytes of it. Instances on several threads
// may read at once: the library's state shared between them (its log level, the XMP toolkit,
// BMFF support) is set up once for the process, before the first file is read.
class Exiv2PhotoDateService final : public PhotoDateService {
 public:
  // The most exiv2 is handed of one file by reads (a TIFF's map of the file is not counted:
  // its reader touches only the pages of the directories and values it follows).
  static constexpr std::uint64_t kReadBudget = std::uint64_t{16} << 20;

  Exiv2PhotoDateService();
  ~Exiv2PhotoDateService() override;
  Exiv2PhotoDateService(const Exiv2PhotoDateService&) = delete;
  Exiv2PhotoDateService& operator=(const Exiv2PhotoDateService&) = delete;

  std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) override;

  // The same for a file already open for reading, through descriptor (its offset neither
  // matters nor changes); path names it in the reasons. The caller keeps the descriptor.
  std::optional<LocalStampFields> TakenAtDescriptor(int descriptor, const std::string& path,
                                                    std::string& whyNot);

  // The same for a file whose head file has read already, of a descriptor known to be a regular
  // file's.
  std::optional<LocalStampFields> TakenAt(posix::HeldFileReader& file, const std::string& path,
                                          std::string& whyNot);

  // The same from metadata another reader took out of its file (libheif, of a HEIF file): Exif
  // blocks, each a TIFF header and what follows it, and XMP packets, parsed by exiv2 as it
  // parses those it finds itself.
  std::optional<LocalStampFields> TakenFromBlocks(const std::vector<std::string>& exifBlocks,
                                                  const std::vector<std::string>& xmpPackets,
                                                  std::string& whyNot);

  // The bytes the last file cost the system's reads: what a hostile file can make it read.
  std::uint64_t LastBytesRead() const { return lastBytesRead_; }
  // Whether exiv2 found the last file read through a HeldFileReader no image of a format it
  // reads, rather than one it could not read.
  bool FoundNoImage() const { return foundNoImage_; }

  // Whether this build of exiv2 reads the ISO base media formats (HEIF, AVIF, CR3).
  static bool ReadsBmff();

 private:
  // TakenAtDescriptor's reading, for a descriptor already known to be a regular file's.
  std::optional<LocalStampFields> TakenAtRegularFile(int descriptor, const std::string& path,
                                                     std::string& whyNot);

  // The date taken in metadata exiv2 parsed: Exif's, else XMP's; troubleText is what the reads
  // met, the reason where the metadata holds no date.
  std::optional<LocalStampFields> DateIn(const Exiv2::ExifData& exifData, Exiv2::XmpData& xmpData,
                                         const std::string& troubleText, std::string& whyNot);

  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::uint64_t lastBytesRead_ = 0;
  bool foundNoImage_ = false;
};

}  // namespace velmora
