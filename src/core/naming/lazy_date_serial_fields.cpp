#include "core/naming/lazy_date_serial_fields.h"

namespace velmora::naming_detail {

// Anything at all is caught: the formatter's promise is a text for every pattern, whatever the
// split might one day raise.
const DayStamp* LazyDateSerialFields::Stamp() noexcept {
  if (stamp_ == State::kPending) {
    try {
      dayStamp_ = ToDayStamp(value_);
      stamp_ = State::kReady;
    } catch (...) {
      stamp_ = State::kFailed;
    }
  }
  return stamp_ == State::kReady ? &dayStamp_ : nullptr;
}

LazyDateSerialFields::State LazyDateSerialFields::SplitDate() noexcept {
  const DayStamp* stamp = Stamp();
  if (stamp == nullptr) return State::kFailed;
  try {
    dateFields_ = DateOfDayStamp(*stamp);
    return State::kReady;
  } catch (...) {
    return State::kFailed;
  }
}

LazyDateSerialFields::State LazyDateSerialFields::SplitTime() noexcept {
  const DayStamp* stamp = Stamp();
  if (stamp == nullptr) return State::kFailed;
  try {
    timeFields_ = TimeOfDayStamp(*stamp);
    return State::kReady;
  } catch (...) {
    return State::kFailed;
  }
}

}  // namespace velmora::naming_detail
