#pragma once

#include <memory>
#include <string>

#include "core/batch/file_services.h"

namespace velmora {

// The file services over Linux calls. Only a regular file is opened (a symbolic link to one is
// followed); a FIFO, a device or a folder is refused before it is opened, so none can block the
// batch or notice it. The stamps are statx's birth, modification and access times in local time
// by the rules at each stamp's date. A move never replaces a file.
class PosixFileServices final : public FileServices {
 public:
  // Reads the time zone (TZ, else /etc/localtime) once, as the stamps of every batch use it.
  PosixFileServices();

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  MoveOutcome Move(const std::string& existing, const std::string& target) override;

  // What Move would answer now, without moving anything: for a dry run.
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target);
};

}  // namespace velmora
