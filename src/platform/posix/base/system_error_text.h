#pragma once

#include <sys/types.h>

#include <string>

namespace velmora::posix {

// The C library's text for an errno value, as the user's system words it.
std::string SystemErrorText(int errorNumber);

// Why a file of mode is refused where only a regular file is read: a folder in the system's own
// words ("Is a directory"), anything else "not a regular file".
std::string NotRegularFileText(mode_t mode);

}  // namespace velmora::posix
