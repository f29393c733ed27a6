#pragma once

#include <memory>
#include <string>

#include "core/batch/file_services.h"
#include "platform/posix/held_folder.h"
#include "platform/posix/local_time_cache.h"

namespace velmora {

// The file services over Linux calls. Only a regular file is opened (a symbolic link to one is
// followed); a FIFO, a device or a folder is refused before it is opened, so none can block the
// batch or notice it. The stamps are statx's birth, modification and access times in local time
// by the rules at each stamp's date. A move never replaces a file.
//
// A run of entries in one folder resolves the folder once: the calls name the file relative to
// the folder's descriptor, which is held until an entry of another folder comes or the batch ends.
class PosixFileServices final : public FileServices {
 public:
  // Reads the time zone (TZ, else /etc/localtime) once, as the stamps of every batch use it.
  PosixFileServices();

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  MoveOutcome Move(const std::string& existing, const std::string& target) override;
  void EndBatch() override;

  // What Move would answer now, without moving anything: for a dry run.
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target);

 private:
  posix::LocalTimeCache localTime_;
  posix::HeldFolder folder_;
};

}  // namespace velmora
