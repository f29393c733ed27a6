#include "core/batch/photo_date.h"

#include <cstdio>

#include "core/batch/stamp_date_serial.h"
#include "core/errors/exception.h"

namespace velmora {

namespace {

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
    return MakeStampDateSerial(*fields);
  } catch (const EConvertError& error) {
    whyNot = "the date taken, " + FieldsText(*fields) + ", is no valid date and time (" +
             error.Message() + ")";
    return std::nullopt;
  }
}

}  // namespace velmora
