#include "core/batch/photo_date.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "core/errors/exception.h"

namespace velmora {

namespace {

// As for the file-system stamps: a field that does not fit 16 bits is refused by its own range.
template <typename Integer>
std::uint16_t CalendarField(Integer value) {
  constexpr std::uint16_t kRefused = std::numeric_limits<std::uint16_t>::max();
  if (value < 0 || static_cast<std::uint64_t>(value) >= kRefused) {
    return kRefused;
  }
  return static_cast<std::uint16_t>(value);
}

// The fields as "YYYY-MM-DD hh:mm:ss", for the reason of a refused date.
std::string FieldsText(const LocalStampFields& fields) {
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(fields.Year), fields.Month, fields.Day, fields.Hour,
                fields.Minute, fields.Second);
  return text;
}

}  // namespace

std::optional<DateSerial> GetPhotoDate(const std::string& path, PhotoDateService& photos,
                                       std::string& whyNot) {
  const std::optional<LocalStampFields> fields = photos.TakenAt(path, whyNot);
  if (!fields) {
    return std::nullopt;
  }
  try {
    return MakeDateSerial(CalendarField(fields->Year), CalendarField(fields->Month),
                          CalendarField(fields->Day), CalendarField(fields->Hour),
                          CalendarField(fields->Minute), CalendarField(fields->Second),
                          CalendarField(fields->Millisecond));
  } catch (const EConvertError& error) {
    whyNot = "the date taken, " + FieldsText(*fields) + ", is no valid date and time (" +
             error.Message() + ")";
    return std::nullopt;
  }
}

}  // namespace velmora
