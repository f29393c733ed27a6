#pragma once

#include <optional>
#include <string_view>

#include "core/ports/file_services.h"

namespace velmora {

// The date and time that phones, camera apps and messengers write at the start of a file's name,
// as local time, by the forms of one table (kForms in name_date.cpp):
//   IMG_20190101_123456, VID_20190101_123456   Android's camera
//   PXL_20230101_123456789                     a Pixel's, to the millisecond
//   20190101_123456                            Samsung's and others'
//   Screenshot_20190101-123456                 Android's screenshots
//   Screenshot 2019-01-01 at 12.34.56          macOS's screenshots
//   signal-2023-01-01-123456                   Signal's
//   IMG-20190101-WA0001, VID-20190101-WA0001   WhatsApp's: the day alone, taken as its midnight
// A form counts only whole and valid: from the name's first byte, its last digit followed by no
// other digit (a run of digits inside a longer number is none), and its fields a date and time
// MakeDateSerial accepts (no month 13, no 30 February). No value for any other name. name is a
// file's name, its folder left out.
std::optional<LocalStampFields> DateInName(std::string_view name);

}  // namespace velmora
