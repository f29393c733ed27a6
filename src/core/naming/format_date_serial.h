#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/datetime/date_serial.h"
#include "core/naming/naming_context.h"

namespace velmora {

// The most bytes a formatted text holds; writes past it are dropped.
inline constexpr std::size_t kFormatOutputLimit = 256;

// Writes value through pattern (bytes in the system's character set); an empty pattern means
// "c". Never raises and always returns a text of at most kFormatOutputLimit bytes. The value must
// be one that MakeDateSerial made.
std::string FormatDateSerial(std::string_view pattern, DateSerial value,
                             const NamingContext& context);

}  // namespace velmora
