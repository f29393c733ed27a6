/*
 * Narrows each of a stamp's local fields to 16 bits through CalendarField before passing them to
 * MakeDateSerial or CheckDateSerialFields, so both routes see identical arguments and refuse the
 * same stamps.
 */
#include "core/stamps/stamp_date_serial.h"

#include <cstdint>
#include <limits>

namespace velmora {

namespace {

template <typename Integer>
std::uint16_t CalendarField(Integer value) {
  constexpr std::uint16_t kRefused = std::numeric_limits<std::uint16_t>::max();
  // Negative values and anything at or above 0xFFFF map to 0xFFFF. For example, a year 70000
  // becomes 65535 instead of wrapping to 4464.
  if (value < 0 || static_cast<std::uint64_t>(value) >= kRefused) {
    return kRefused;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

DateSerial MakeStampDateSerial(const LocalStampFields& fields) {
  return MakeDateSerial(CalendarField(fields.Year), CalendarField(fields.Month),
                        CalendarField(fields.Day), CalendarField(fields.Hour),
                        CalendarField(fields.Minute), CalendarField(fields.Second),
                        CalendarField(fields.Millisecond));
}

void CheckStampDateSerial(const LocalStampFields& fields) {
  CheckDateSerialFields(CalendarField(fields.Year), CalendarField(fields.Month),
                        CalendarField(fields.Day), CalendarField(fields.Hour),
                        CalendarField(fields.Minute), CalendarField(fields.Second),
                        CalendarField(fields.Millisecond));
}

}  // namespace velmora
