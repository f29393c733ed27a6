#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/ports/file_services.h"

namespace velmora::ffmpeg {

// What a container's date text says.
enum class VideoDateKind {
  Date,     // a date and a time of day, in Fields
  DayOnly,  // a date without a time of day: not the moment the video was taken
  Unknown,  // empty, or every digit zero: the device did not know
  Other,    // some other text, not a date of this form
};

struct VideoDateText {
  VideoDateKind Kind = VideoDateKind::Unknown;
  // As written, the milliseconds cut (not rounded) from the fraction of the second.
  LocalStampFields Fields;
  // The fraction of the second to the nanosecond, cut from its first nine digits.
  std::uint32_t Nanoseconds = 0;
  // Minutes east of UTC when the text names its zone ("Z" is 0); none when it names none.
  std::optional<int> OffsetMinutes;
};

// The ISO 8601 form libavformat gives a container's dates in, and in which phones write their
// own: "YYYY-MM-DD", then "T" or a blank and "hh:mm", optionally ":ss" and a fraction, then
// optionally a zone: "Z", "+hh", "+hhmm" or "+hh:mm" (or "-"). Trailing blanks, line ends and
// NULs (an AVI chunk's padding) are passed over. The fields are checked for their digits only;
// whether they form a date is for the caller, or MakeDateSerial, to say.
VideoDateText ReadVideoDateText(std::string_view text);

// The instant a zoned date stands for: its UTC seconds since 1970, or none when its fields form
// no date and time (a month 13, a 30 February, an hour 24) or the text names no zone. A leap
// second reads as the second before it.
std::optional<std::int64_t> UtcSecondsOf(const VideoDateText& date);

}  // namespace velmora::ffmpeg
