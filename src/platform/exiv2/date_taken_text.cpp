#include "platform/exiv2/date_taken_text.h"

#include <cstddef>

#include "core/datetime/date_text_fields.h"

namespace velmora::exiv2 {

namespace {

// The text without the NULs and blanks that fill a field's fixed size.
std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  return text;
}

// The milliseconds of a decimal fraction of the second, cut (not rounded) to three digits.
int Milliseconds(std::string_view fraction) {
  int value = 0;  // [0, 999]
  for (std::size_t i = 0; i < 3; ++i) {
    value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  return value;
}

bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

// Reads "YYYY<d>MM<d>DD<t>hh:mm" at the start of text, with d and t the date and time separators.
bool ReadUpToMinutes(std::string_view text, char dateSeparator, char timeSeparator,
                     LocalStampFields& fields) {
  constexpr std::size_t kMinutesEnd = 16;
  if (text.size() < kMinutesEnd || text[4] != dateSeparator || text[7] != dateSeparator ||
      text[10] != timeSeparator || text[13] != ':') {
    return false;
  }
  const int year = DigitsAt(text, 0, 4);
  const int month = DigitsAt(text, 5, 2);
  const int day = DigitsAt(text, 8, 2);
  const int hour = DigitsAt(text, 11, 2);
  const int minute = DigitsAt(text, 14, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0) {
    return false;
  }
  fields = LocalStampFields{year, month, day, hour, minute, 0, 0};
  return true;
}

}  // namespace

DateTakenReading ReadExifDateTime(std::string_view dateTime, std::string_view subSeconds) {
  constexpr std::size_t kLength = 19;  // "YYYY:MM:DD hh:mm:ss"
  const std::string_view text = TrimEnd(dateTime);
  DateTakenReading reading;
  if (NothingKnown(text, ": ")) {
    return reading;
  }
  reading.Kind = DateTakenKind::Other;
  if (text.size() != kLength || !ReadUpToMinutes(text, ':', ' ', reading.Fields) ||
      text[16] != ':') {
    return reading;
  }
  const int second = DigitsAt(text, 17, 2);
  if (second < 0) {
    return reading;
  }
  reading.Fields.Second = second;
  // Blanks before the digits pad a right-aligned field; they are no part of the fraction.
  std::string_view fraction = TrimEnd(subSeconds);
  while (!fraction.empty() && fraction.front() == ' ') {
    fraction.remove_prefix(1);
  }
  if (AllDigits(fraction)) {
    reading.Fields.Millisecond = Milliseconds(fraction);
  }
  reading.Kind = DateTakenKind::Date;
  return reading;
}

DateTakenReading ReadXmpDateTime(std::string_view text) {
  DateTakenReading reading;
  if (NothingKnown(text, "-T: ")) {
    return reading;
  }
  reading.Kind = DateTakenKind::Other;
  if (!ReadUpToMinutes(text, '-', 'T', reading.Fields)) {
    return reading;
  }
  std::size_t position = 16;
  if (position < text.size() && text[position] == ':') {
    const int second = DigitsAt(text, position + 1, 2);
    if (second < 0) {
      return reading;
    }
    reading.Fields.Second = second;
    position += 3;
    if (position < text.size() && text[position] == '.') {
      const std::size_t start = ++position;
      while (position < text.size() && IsDigit(text[position])) {
        ++position;
      }
      if (position == start) {
        return reading;
      }
      reading.Fields.Millisecond = Milliseconds(text.substr(start, position - start));
    }
  }
  // The zone, if any, is checked for its form only: the camera's clock is what the name shows.
  const std::string_view zone = text.substr(position);
  const bool zoneOk = zone.empty() || zone == "Z" ||
                      (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                       DigitsAt(zone, 1, 2) >= 0 && zone[3] == ':' && DigitsAt(zone, 4, 2) >= 0);
  if (zoneOk) {
    reading.Kind = DateTakenKind::Date;
  }
  return reading;
}

}  // namespace velmora::exiv2
