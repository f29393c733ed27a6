#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/photo_date_service.h"

namespace velmora {

// The date taken as exiv2 reads it from any format it knows (JPEG, PNG, TIFF and the raw formats,
// HEIF, AVIF and CR3 where the library was built with BMFF support): Exif.Photo.DateTimeOriginal
// with Exif.Photo.SubSecTimeOriginal as its fraction, else Xmp.exif.DateTimeOriginal. Only a
// regular file is read: the one opened and checked, even if its name is swapped meanwhile. All
// that exiv2 raises becomes a reason, and its own log messages are silenced for the life of the
// process.
class Exiv2PhotoDateService final : public PhotoDateService {
 public:
  Exiv2PhotoDateService();
  ~Exiv2PhotoDateService() override;
  Exiv2PhotoDateService(const Exiv2PhotoDateService&) = delete;
  Exiv2PhotoDateService& operator=(const Exiv2PhotoDateService&) = delete;

  std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) override;

  // The same for a file already open for reading, through descriptor (its offset neither
  // matters nor changes); path names it in the reasons. The caller keeps the descriptor.
  std::optional<LocalStampFields> TakenAtDescriptor(int descriptor, const std::string& path,
                                                    std::string& whyNot);

  // Whether this build of exiv2 reads the ISO base media formats (HEIF, AVIF, CR3).
  static bool ReadsBmff();

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::vector<unsigned char> buffer_;  // the bytes of the last small file, kept for the next
};

}  // namespace velmora
