/*
 * Reads a file's date taken, through its held-open file when one is given or else straight from
 * the photo service, and turns its fields into a date serial; any failure gives none, with the
 * reason in whyNot.
 */
#include "core/batch/photo_date.h"

#include "core/batch/stamp_date_serial.h"
#include "core/batch/stamp_fields_text.h"
#include "core/errors/exception.h"

namespace velmora {

std::optional<DateSerial> GetPhotoDate(const std::string& path, OpenedFile* file,
                                       PhotoDateService& photos, std::string& whyNot) {
  const std::optional<LocalStampFields> fields =
      file != nullptr ? file->TakenAt(path, photos, whyNot) : photos.TakenAt(path, whyNot);
  if (!fields) {
    return std::nullopt;
  }
  // Fields that were read but form no real date and time throw EConvertError here; that becomes a
  // reason that quotes them.
  try {
    return MakeStampDateSerial(*fields);
  } catch (const EConvertError& error) {
    whyNot = "the date taken, " + StampFieldsText(*fields) + ", is no valid date and time (" +
             error.Message() + ")";
    return std::nullopt;
  }
}

}  // namespace velmora
