#pragma once

#include <optional>
#include <string>

#include "core/batch/file_services.h"
#include "platform/posix/descriptor_pile.h"

namespace velmora::posix {

// A regular file held open with an exclusive flock. The stamps were taken by the statx that
// found the file a regular one, right before it was opened; closing the descriptor releases the
// lock. Given a pile, the descriptor goes onto it when the file is destroyed, and the lock is let
// go when the pile is closed; without one, it is closed at once.
class PosixOpenedFile final : public OpenedFile {
 public:
  PosixOpenedFile(int descriptor, FileStampFields stamps, DescriptorPile* pile);
  ~PosixOpenedFile() override;
  PosixOpenedFile(const PosixOpenedFile&) = delete;
  PosixOpenedFile& operator=(const PosixOpenedFile&) = delete;

  std::optional<FileStampFields> ReadStamps(std::string& whyNot) override;

 private:
  int descriptor_;
  FileStampFields stamps_;
  DescriptorPile* pile_;
};

}  // namespace velmora::posix
