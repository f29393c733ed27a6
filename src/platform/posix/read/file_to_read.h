#pragma once

#include <string>

#include "platform/posix/base/unique_descriptor.h"

namespace velmora::posix {

// Whether descriptor is a regular file, by fstat of the descriptor, not of a name; whyNot says
// why not.
bool IsRegularFile(int descriptor, std::string& whyNot);

// Opens path to read what it holds, as the readers of dates do: O_NONBLOCK, so that a FIFO put in
// the file's place meanwhile never hangs the batch, O_NOCTTY and O_CLOEXEC; then the very file
// opened must be a regular file, whatever the name leads to by then. No descriptor (Get() < 0),
// with whyNot, otherwise.
UniqueDescriptor OpenRegularFileToRead(const std::string& path, std::string& whyNot);

}  // namespace velmora::posix
