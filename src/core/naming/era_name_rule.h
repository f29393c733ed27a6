#pragma once

#include <string_view>

#include "core/naming/system_locale.h"

namespace velmora::naming_detail {

// The era name that a "g" of count 1 writes: Japanese keeps the first character, Traditional
// Chinese keeps the last two of a four-character name, every other language the whole name.
// The result is a part of name.
std::string_view ShortenEraName(std::string_view name, const SystemLocale& locale);

}  // namespace velmora::naming_detail
