#pragma once

#include <string_view>

#include "core/ports/file_services.h"

namespace velmora::exiv2 {

// What a metadata field holding a date taken says.
enum class DateTakenKind {
  Date,     // a date and time, in Fields
  Unknown,  // empty, blank or all zeros: the camera did not know
  Other,    // some other text, not a date and time of this field's form
};

struct DateTakenReading {
  DateTakenKind Kind = DateTakenKind::Unknown;
  LocalStampFields Fields;
};

// An Exif date-time, "YYYY:MM:DD hh:mm:ss" (trailing NULs and blanks aside), with the text of its
// sub-second field: a decimal fraction of the second, whose first three digits are the
// milliseconds ("042" 42, "7" 700, "12345" 123). A sub-second text that is not all digits counts
// as none. Exif fills the places of an unknown date with blanks or zeros; such a date is Unknown.
DateTakenReading ReadExifDateTime(std::string_view dateTime, std::string_view subSeconds);

// An XMP date-time, "YYYY-MM-DDThh:mm", then optionally ":ss" and a fraction, then optionally a
// zone ("Z" or "+hh:mm"), which is passed over: the fields stay as written. A date without a time
// of day is Other, since the moment of the day is not known.
DateTakenReading ReadXmpDateTime(std::string_view text);

}  // namespace velmora::exiv2
