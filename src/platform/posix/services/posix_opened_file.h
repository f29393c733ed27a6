#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ports/file_services.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/services/descriptor_pile.h"
#include "platform/posix/services/opener_ring.h"

namespace velmora::posix {

// The files a batch holds open as PosixOpenedFile, by what they are: a file of them that another
// of its names opens again is locked already, by the batch itself.
using OpenFileIds = std::vector<FileId>;

// A regular file held open with an exclusive flock. The stamps were taken by the statx that
// found the file a regular one, right before it was opened; closing the descriptor releases the
// lock. Given a pile, the descriptor goes onto it when the file is destroyed, and the lock is let
// go when the pile is closed; without one, it is closed at once.
class PosixOpenedFile final : public OpenedFile {
 public:
  // Where its date taken comes from: what was read of it ahead of its turn, else a reader
  // through the descriptor; with neither, the PhotoDateService the batch asks.
  struct DateSource {
    std::optional<DateAhead> Ahead;
    DescriptorDateReader* Reader = nullptr;
  };

  // open, when given, lists the file (id) while it is held.
  PosixOpenedFile(int descriptor, FileStampFields stamps, DescriptorPile* pile, DateSource date,
                  OpenFileIds* open, FileId id);
  ~PosixOpenedFile() override;
  PosixOpenedFile(const PosixOpenedFile&) = delete;
  PosixOpenedFile& operator=(const PosixOpenedFile&) = delete;

  std::optional<FileStampFields> ReadStamps(std::string& whyNot) override;
  std::optional<LocalStampFields> TakenAt(const std::string& path, PhotoDateService& photos,
                                          std::string& whyNot) override;

 private:
  int descriptor_;
  FileStampFields stamps_;
  DescriptorPile* pile_;
  DateSource date_;
  OpenFileIds* open_;
  FileId id_;
};

}  // namespace velmora::posix
