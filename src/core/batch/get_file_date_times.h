#pragma once

#include <optional>
#include <string>

#include "core/batch/file_services.h"
#include "core/datetime/date_serial.h"

namespace velmora {

// A file's three stamps in local time.
struct FileDateTimes {
  std::optional<DateSerial> Creation;  // none where the file system records no birth time
  DateSerial LastWrite = 0;
  DateSerial LastAccess = 0;
};

// Opens path exclusively and makes each stamp a DateSerial, in the order creation, last write,
// last access. No value when the file cannot be opened or its stamps cannot be read (whyNot then
// says why). Raises what MakeDateSerial raises (EConvertError for a stamp outside years 1 to
// 9999); the file is closed before it leaves, on every path.
std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              std::string& whyNot);

}  // namespace velmora
