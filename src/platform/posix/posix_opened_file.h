#pragma once

#include <optional>
#include <string>

#include "core/batch/file_services.h"

namespace velmora::posix {

// A regular file held open with an exclusive flock. The stamps were taken by the statx that
// found the file a regular one, right before it was opened; closing the descriptor releases the
// lock.
class PosixOpenedFile final : public OpenedFile {
 public:
  PosixOpenedFile(int descriptor, FileStampFields stamps);
  ~PosixOpenedFile() override;
  PosixOpenedFile(const PosixOpenedFile&) = delete;
  PosixOpenedFile& operator=(const PosixOpenedFile&) = delete;

  std::optional<FileStampFields> ReadStamps(std::string& whyNot) override;

 private:
  int descriptor_;
  FileStampFields stamps_;
};

}  // namespace velmora::posix
