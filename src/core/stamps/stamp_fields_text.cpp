/*
 * Formats stamp fields as text for refusal reasons, without validating them.
 */
#include "core/stamps/stamp_fields_text.h"

#include <cstdio>

namespace velmora {

std::string StampFieldsText(const LocalStampFields& fields) {
  char text[96];
  // Year goes through long long, so its own width does not matter; milliseconds are left out.
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(fields.Year), fields.Month, fields.Day, fields.Hour,
                fields.Minute, fields.Second);
  return text;
}

}  // namespace velmora
