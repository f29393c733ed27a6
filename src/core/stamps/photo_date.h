#pragma once

#include <optional>
#include <string>

#include "core/datetime/date_serial.h"
#include "core/ports/photo_date_service.h"

namespace velmora {

// The moment the photo at path was taken, as a DateSerial: read through file, the batch's open
// file of path, where there is one (OpenedFile::TakenAt), else by photos from path. No value when
// the service finds no date, or when the date it finds is none that MakeDateSerial makes (a month
// 13, a 30 February): whyNot then says why. Unlike a file-system stamp, a refused date taken
// raises nothing, since it is the content of one file and says nothing about the batch.
std::optional<DateSerial> GetPhotoDate(const std::string& path, OpenedFile* file,
                                       PhotoDateService& photos, std::string& whyNot);

}  // namespace velmora
