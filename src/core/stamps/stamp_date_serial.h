#pragma once

#include "core/datetime/date_serial.h"
#include "core/ports/file_services.h"

namespace velmora {

// A stamp's local fields as a DateSerial, raising what MakeDateSerial raises. A field wider than
// the calendar's 16 bits becomes 0xFFFF, which no field accepts, so it is refused for the reason
// its own range gives instead of wrapping into a valid value.
DateSerial MakeStampDateSerial(const LocalStampFields& fields);

// The same checks, in the same order, without making the value: for a stamp that is read but
// not chosen, which must still end the batch when no date can hold it.
void CheckStampDateSerial(const LocalStampFields& fields);

}  // namespace velmora
