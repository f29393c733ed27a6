/*
 * Holds one locked file for the batch. The constructor lists its FileId in the shared open list,
 * and the destructor takes that listing out before handing the descriptor to the pile or closing
 * it, which lets the lock go. Stamps come from the statx made before opening, so ReadStamps never
 * fails; the date comes from what was read ahead, else a reader on the descriptor, else the photo
 * service by path.
 */
#include "platform/posix/services/posix_opened_file.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "core/ports/photo_date_service.h"

namespace velmora::posix {

PosixOpenedFile::PosixOpenedFile(int descriptor, FileStampFields stamps, DescriptorPile* pile,
                                 DateSource date, OpenFileIds* open, FileId id)
    : descriptor_(descriptor),
      stamps_(std::move(stamps)),
      pile_(pile),
      date_(std::move(date)),
      open_(open),
      id_(id) {
  if (open_ != nullptr) {
    open_->push_back(id_);
  }
}

PosixOpenedFile::~PosixOpenedFile() {
  if (open_ != nullptr) {
    // Only the first equal id is erased: a file opened under two names is listed twice and stays
    // listed while the other is held.
    const auto listed = std::find(open_->begin(), open_->end(), id_);
    if (listed != open_->end()) {
      open_->erase(listed);
    }
  }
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

std::optional<LocalStampFields> PosixOpenedFile::TakenAt(const std::string& path,
                                                         PhotoDateService& photos,
                                                         std::string& whyNot) {
  // A date read ahead is final even when it failed: its WhyNot is given and no second read is
  // made.
  if (date_.Ahead) {
    if (!date_.Ahead->Date) {
      whyNot = date_.Ahead->WhyNot;
    }
    return date_.Ahead->Date;
  }
  if (date_.Reader != nullptr) {
    return date_.Reader->TakenAtDescriptor(descriptor_, path, whyNot);
  }
  return photos.TakenAt(path, whyNot);
}

}  // namespace velmora::posix
