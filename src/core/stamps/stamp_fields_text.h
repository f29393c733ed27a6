#pragma once

#include <string>

#include "core/ports/file_services.h"

namespace velmora {

// The fields as "YYYY-MM-DD hh:mm:ss", each as it is, also where they form no date (a year 10000,
// a 30 February): for the reason a date or stamp is refused.
std::string StampFieldsText(const LocalStampFields& fields);

}  // namespace velmora
