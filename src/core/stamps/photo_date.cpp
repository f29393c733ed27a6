/*
 * Reads a photo's date taken, through the open file where one is given and through the photo
 * service otherwise. It then converts that date to a DateSerial, turning a refusal into a whyNot
 * reason instead of an exception.
 */
#include "core/stamps/photo_date.h"

#include "core/errors/exception.h"
#include "core/stamps/stamp_date_serial.h"
#include "core/stamps/stamp_fields_text.h"

namespace velmora {

std::optional<DateSerial> GetPhotoDate(const std::string& path, OpenedFile* file,
                                       PhotoDateService& photos, std::string& whyNot) {
  const std::optional<LocalStampFields> fields =
      file != nullptr ? file->TakenAt(path, photos, whyNot) : photos.TakenAt(path, whyNot);
  if (!fields) {
    return std::nullopt;
  }
  try {
    return MakeStampDateSerial(*fields);
  } catch (const EConvertError& error) {
    whyNot = "the date taken, " + StampFieldsText(*fields) + ", is no valid date and time (" +
             error.Message() + ")";
    return std::nullopt;
  }
}

}  // namespace velmora
