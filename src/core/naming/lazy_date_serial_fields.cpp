#include "core/naming/lazy_date_serial_fields.h"

namespace velmora::naming_detail {

// Anything at all is caught: the formatter's promise is a text for every pattern, whatever the
// split might one day raise.
LazyDateSerialFields::State LazyDateSerialFields::SplitDate() noexcept {
  try {
    dateFields_ = SplitDateSerialDate(value_);
    return State::kReady;
  } catch (...) {
    return State::kFailed;
  }
}

LazyDateSerialFields::State LazyDateSerialFields::SplitTime() noexcept {
  try {
    timeFields_ = SplitDateSerialTime(value_);
    return State::kReady;
  } catch (...) {
    return State::kFailed;
  }
}

}  // namespace velmora::naming_detail
