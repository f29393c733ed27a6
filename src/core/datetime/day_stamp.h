#pragma once

#include <cstdint>

#include "core/datetime/date_serial.h"

namespace velmora {

// The intermediate form of the split: the millisecond of the day and the day itself, counted
// so that 1 January of year 1 is day 1 and 30 December 1899 (DateSerial day 0) is day 693,594.
struct DayStamp {
  std::int32_t MsOfDay = 0;  // [0, 86'399'999]
  std::int32_t DayNumber = 0;
};

// Raises EInvalidOp when the value's millisecond count does not fit a signed 64-bit integer
// (NaN and infinities included) and EIntDivError when the value lies 2^32 days or more from
// day 0. Day numbers past the 32-bit range wrap, as the signed 32-bit field does.
DayStamp ToDayStamp(DateSerial value);

// The two halves of the split, from a stamp made once for both.
DateFields DateOfDayStamp(const DayStamp& stamp);
TimeFields TimeOfDayStamp(const DayStamp& stamp);

}  // namespace velmora
