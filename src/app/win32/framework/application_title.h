#pragma once

#include <string>

#include "core/naming/system_locale.h"

namespace velmora::win32 {

// The application title from the full path of the program file, already in the ANSI character
// set: the part behind the last backslash that is a character of its own, cut before its first
// period, lower case from the second character on. D:\Apps\PHOTO.EXE gives "Photo".
std::string ApplicationTitleFromPath(std::string path, const SystemLocale& locale);

// The title of the running program: its file's path as GetModuleFileNameA reports it into 256
// bytes, taken from the OEM to the ANSI character set, then ApplicationTitleFromPath.
std::string RunningApplicationTitle(const SystemLocale& locale);

}  // namespace velmora::win32
