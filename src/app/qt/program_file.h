#pragma once

#include <string>

namespace velmora {

// The full path of the running program's file as the kernel reports it (/proc/self/exe), in
// bytes; fallback when that cannot be read, for a system without /proc.
std::string ProgramFilePath(const char* fallback);

}  // namespace velmora
