#pragma once

#include "core/datetime/date_serial.h"
#include "core/datetime/day_stamp.h"

namespace velmora::naming_detail {

// The calendar fields of one value, each half split on first use and at most once, both from
// one DayStamp, which is the costly part of the split. A split
// that raises (only a value that MakeDateSerial never makes can do that) is remembered as a
// failure: the tokens that need that half then write nothing, and no error leaves the formatter.
class LazyDateSerialFields {
 public:
  explicit LazyDateSerialFields(DateSerial value) : value_(value) {}

  // Null when the split failed.
  const DateFields* Date() {
    if (date_ == State::kPending) date_ = SplitDate();
    return date_ == State::kReady ? &dateFields_ : nullptr;
  }
  const TimeFields* Time() {
    if (time_ == State::kPending) time_ = SplitTime();
    return time_ == State::kReady ? &timeFields_ : nullptr;
  }

 private:
  enum class State : unsigned char { kPending, kReady, kFailed };

  State SplitDate() noexcept;
  State SplitTime() noexcept;
  // Null when the value gives no stamp.
  const DayStamp* Stamp() noexcept;

  DateSerial value_;
  State stamp_ = State::kPending;
  State date_ = State::kPending;
  State time_ = State::kPending;
  DayStamp dayStamp_;
  DateFields dateFields_;
  TimeFields timeFields_;
};

}  // namespace velmora::naming_detail
