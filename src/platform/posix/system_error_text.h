#pragma once

#include <string>

namespace velmora::posix {

// The C library's text for an errno value, as the user's system words it.
std::string SystemErrorText(int errorNumber);

}  // namespace velmora::posix
