#pragma once

#include <cstdint>
#include <string>

namespace velmora::win32 {

// The system's own text for a Win32 error code, in the ANSI code page and the thread's language,
// without the line break the system ends it with. Falls back to the number when the system has
// no text for it.
std::string SystemErrorText(std::uint32_t code);

}  // namespace velmora::win32
