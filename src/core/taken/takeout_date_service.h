#pragma once

#include <optional>
#include <string>

#include "core/ports/file_services.h"

namespace velmora {

// The moment a photo was taken as the JSON a Google Takeout export wrote beside it records it:
// its photoTakenTime.timestamp, seconds since 1970 in UTC. A JSON is untrusted input: an
// implementation answers for every file, whatever its bytes, and raises nothing but what memory
// raises.
class TakeoutDateService {
 public:
  virtual ~TakeoutDateService() = default;
  // The date taken that the JSON at path holds, in local time by the rules of the zone in force
  // at that date. No value when it holds none (or is no Takeout JSON, or cannot be read); whyNot
  // then says why, of the JSON ("no photoTakenTime.timestamp in it").
  virtual std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) = 0;
};

}  // namespace velmora
