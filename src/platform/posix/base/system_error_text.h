#pragma once

#include <sys/types.h>

#include <string>

// How the Linux folders answer. Below the services, which answer as the core's ports do (see
// core/ports/file_services.h), a call that fails says so by the errno of the system call that
// failed: returned as an int (0 when nothing failed), or, where it answers with the core's types
// (MoveOutcome, whyNot), as its text, which only SystemErrorText makes. Nothing below the
// services raises: they turn what stops a batch (a copy's StopBatch) into the core's Exception.
namespace velmora::posix {

// The C library's text for an errno value, as the user's system words it.
std::string SystemErrorText(int errorNumber);

// Why a file of mode is refused where only a regular file is read: a folder in the system's own
// words ("Is a directory"), anything else "not a regular file".
std::string NotRegularFileText(mode_t mode);

}  // namespace velmora::posix
