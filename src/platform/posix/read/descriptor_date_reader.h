#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ports/opened_file.h"

namespace velmora::posix {

// Reads the date a file was taken through a descriptor of it that the file services hold, so
// that the file is opened once, by the batch, and the date comes from the very file it checked
// and locked. The host hands the services one for the batch's own thread and a way to make more,
// one for each thread that reads dates ahead: a reader keeps state from file to file (its
// libraries' objects, a cache of the time zone) and is used by one thread only.
class DescriptorDateReader {
 public:
  virtual ~DescriptorDateReader() = default;
  // The date taken of the regular file open for reading as descriptor, as PhotoDateService's
  // TakenAt tells it of the file at path; path names it in the reasons. The descriptor is read
  // with pread only, so neither its offset nor its lock changes, and the caller keeps it.
  virtual std::optional<LocalStampFields> TakenAtDescriptor(int descriptor, const std::string& path,
                                                            std::string& whyNot) = 0;
};

using DescriptorDateReaders = std::function<std::unique_ptr<DescriptorDateReader>()>;

}  // namespace velmora::posix
