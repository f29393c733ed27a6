#pragma once

#include <optional>
#include <string>

#include "core/ports/opened_file.h"

namespace velmora {

// The moment a photo was taken, as the metadata inside its file records it. A file's metadata is
// untrusted input: an implementation answers for every file, whatever its bytes, and raises
// nothing.
class PhotoDateService {
 public:
  virtual ~PhotoDateService() = default;
  // The date and time the photo at path was taken, as the camera's clock showed it: no time zone
  // is applied. The fields are as written; whether they form a date is MakeDateSerial's to say.
  // No value when the file holds no date taken (or cannot be read); whyNot then says why.
  virtual std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) = 0;
};

}  // namespace velmora
