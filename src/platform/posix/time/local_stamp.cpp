#include "platform/posix/time/local_stamp.h"

#include <ctime>
#include <limits>

namespace velmora::posix {

LocalStampFields LocalStampOf(std::int64_t seconds, std::uint32_t nanoseconds) {
  LocalStampFields fields;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r uses the offset that held at that moment, not today's: a photo taken in summer
  // keeps its summer-time name when renamed in winter, as every file manager shows it.
  if (::localtime_r(&time, &local) == nullptr) {
    // Only a year beyond what tm_year holds fails here, far outside years 1 to 9999.
    fields.Year = seconds < 0 ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
    fields.Month = 1;
    fields.Day = 1;
    return fields;
  }
  fields.Year = static_cast<std::int64_t>(local.tm_year) + 1900;
  fields.Month = local.tm_mon + 1;
  fields.Day = local.tm_mday;
  fields.Hour = local.tm_hour;
  fields.Minute = local.tm_min;
  // Under a time zone that counts leap seconds ("right/..."), a stamp inside one reads as second
  // 60, which no DateSerial holds; it takes the second before it rather than end the batch.
  fields.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  fields.Millisecond = static_cast<int>(nanoseconds / 1'000'000U);
  return fields;
}

}  // namespace velmora::posix
