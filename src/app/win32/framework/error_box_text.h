#pragma once

#include <string>
#include <string_view>

#include "core/naming/system_locale.h"

namespace velmora::win32 {

// The text of the error box for an error's message: the message with one "." behind it when its
// last character, taken whole, sorts after "." in unsigned byte order; so a message ending in a
// letter, a digit or any double-byte character (the Japanese full stop too) gets a period, one
// ending in a control character, a blank or a mark up to "." stays as it is.
std::string ErrorBoxText(std::string_view message, const SystemLocale& locale);

}  // namespace velmora::win32
