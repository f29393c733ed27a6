#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/taken/takeout_date_service.h"
#include "platform/posix/time/local_time_cache.h"

namespace velmora {

// The date taken of a Google Takeout JSON (takeout::ReadTakeoutTime), in local time by the rules
// of the zone at that date, by the same code as the file-system stamps and a video's UTC time.
// Only a regular file of at most kLargestJson bytes is read, opened as the date readers open a
// file (no FIFO or device can block it); a larger one, or one without the timestamp, is no
// Takeout JSON, and one that is no whole JSON gives its parser's reason. Not thread-safe: the
// batch reads JSONs on its own thread.
class TakeoutJsonReader final : public TakeoutDateService {
 public:
  // A Takeout JSON holds some kilobytes: a title, a description, the people in the photo.
  static constexpr std::uint64_t kLargestJson = std::uint64_t{1} << 20;

  std::optional<LocalStampFields> TakenAt(const std::string& path, std::string& whyNot) override;

 private:
  // The time zone (TZ, else /etc/localtime), read at the first JSON: a batch of photos whose
  // metadata holds their dates reads none.
  std::optional<posix::LocalTimeCache> localTime_;
  std::string text_;  // of the JSON at hand, its storage kept from file to file
};

}  // namespace velmora
