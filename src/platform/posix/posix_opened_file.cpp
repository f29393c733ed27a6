#include "platform/posix/posix_opened_file.h"

#include <unistd.h>

#include <utility>

namespace velmora::posix {

PosixOpenedFile::PosixOpenedFile(int descriptor, FileStampFields stamps, DescriptorPile* pile)
    : descriptor_(descriptor), stamps_(std::move(stamps)), pile_(pile) {}

PosixOpenedFile::~PosixOpenedFile() {
  if (pile_ != nullptr) {
    pile_->Add(descriptor_);
    return;
  }
  // Nothing was written, so a failed close loses nothing.
  ::close(descriptor_);
}

std::optional<FileStampFields> PosixOpenedFile::ReadStamps(std::string&) {
  return stamps_;
}

}  // namespace velmora::posix
