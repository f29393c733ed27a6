#include "platform/ffmpeg/video_date_text.h"

#include <cstddef>
#include <ctime>

#include "core/datetime/date_text_fields.h"
#include "core/datetime/month_lengths.h"

namespace velmora::ffmpeg {

namespace {

// The text without what pads it at the end: blanks, line ends, and the NULs of a chunk's size.
std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\n' ||
                           text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Reads the zone that makes up all of text; false when it is none of the accepted forms.
bool ReadZone(std::string_view text, std::optional<int>& offsetMinutes) {
  if (text.empty()) {
    return true;
  }
  if (text == "Z") {
    offsetMinutes = 0;
    return true;
  }
  if (text[0] != '+' && text[0] != '-') {
    return false;
  }
  const int hours = DigitsAt(text, 1, 2);
  int minutes = 0;
  if (text.size() == 5) {
    minutes = DigitsAt(text, 3, 2);
  } else if (text.size() == 6 && text[3] == ':') {
    minutes = DigitsAt(text, 4, 2);
  } else if (text.size() != 3) {
    return false;
  }
  if (hours < 0 || minutes < 0) {
    return false;
  }
  offsetMinutes = (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes);  // [-5999, 5999]
  return true;
}

}  // namespace

VideoDateText ReadVideoDateText(std::string_view text) {
  text = TrimEnd(text);
  VideoDateText date;
  if (NothingKnown(text, "-: T.Z+")) {
    return date;
  }
  date.Kind = VideoDateKind::Other;
  // The scan takes text in order: the date, the time of day, its fraction, the zone; position is
  // the first byte not taken yet.
  constexpr std::size_t kDayEnd = 10;  // "YYYY-MM-DD"
  if (text.size() < kDayEnd || text[4] != '-' || text[7] != '-') {
    return date;
  }
  const int year = DigitsAt(text, 0, 4);
  const int month = DigitsAt(text, 5, 2);
  const int day = DigitsAt(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) {
    return date;
  }
  date.Fields = LocalStampFields{year, month, day, 0, 0, 0, 0};
  if (text.size() == kDayEnd) {
    date.Kind = VideoDateKind::DayOnly;
    return date;
  }
  if ((text[kDayEnd] != 'T' && text[kDayEnd] != ' ') || text.size() < kDayEnd + 6 ||
      text[kDayEnd + 3] != ':') {
    return date;
  }
  const int hour = DigitsAt(text, kDayEnd + 1, 2);
  const int minute = DigitsAt(text, kDayEnd + 4, 2);
  if (hour < 0 || minute < 0) {
    return date;
  }
  date.Fields.Hour = hour;
  date.Fields.Minute = minute;
  std::size_t position = kDayEnd + 6;
  if (position < text.size() && text[position] == ':') {
    const int second = DigitsAt(text, position + 1, 2);
    if (second < 0) {
      return date;
    }
    date.Fields.Second = second;
    position += 3;
    if (position < text.size() && text[position] == '.') {
      const std::size_t start = ++position;
      std::uint32_t nanoseconds = 0;  // [0, 999999999]: nine digits at most are kept
      for (std::size_t digit = 0; digit < 9; ++digit) {
        const bool more = position < text.size() && IsDigit(text[position]);
        nanoseconds =
            nanoseconds * 10 + (more ? static_cast<std::uint32_t>(text[position] - '0') : 0U);
        position += more ? 1 : 0;
      }
      while (position < text.size() && IsDigit(text[position])) {
        ++position;
      }
      if (position == start) {
        return date;
      }
      date.Nanoseconds = nanoseconds;
      date.Fields.Millisecond = static_cast<int>(nanoseconds / 1000000);
    }
  }
  if (!ReadZone(text.substr(position), date.OffsetMinutes)) {
    date.OffsetMinutes.reset();
    return date;
  }
  date.Kind = VideoDateKind::Date;
  return date;
}

std::optional<std::int64_t> UtcSecondsOf(const VideoDateText& date) {
  const LocalStampFields& f = date.Fields;
  if (date.Kind != VideoDateKind::Date || !date.OffsetMinutes || f.Year < 1 || f.Month < 1 ||
      f.Month > 12 || f.Day < 1 || f.Hour > 23 || f.Minute > 59 || f.Second > 60) {
    return std::nullopt;
  }
  const auto year = static_cast<std::uint16_t>(f.Year);  // [1, 9999]: four digits
  if (f.Day > MonthLengthsOf(year)[static_cast<std::size_t>(f.Month - 1)]) {
    return std::nullopt;
  }
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = f.Month - 1;
  fields.tm_mday = f.Day;
  fields.tm_hour = f.Hour;
  fields.tm_min = f.Minute;
  fields.tm_sec = f.Second == 60 ? 59 : f.Second;
  // timegm counts the proleptic Gregorian calendar in UTC, whatever the zone of the process.
  const std::int64_t seconds = ::timegm(&fields);
  return seconds - std::int64_t{*date.OffsetMinutes} * 60;
}

}  // namespace velmora::ffmpeg
