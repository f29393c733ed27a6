#pragma once

// What the process writes to standard error while an object lasts, for the tests that libraries
// keep quiet.

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/posix/test_files.h"

namespace velmora::testing {

// Standard error goes to the file at path until Release, which gives back what was written.
class CaughtStandardError {
 public:
  explicit CaughtStandardError(const std::string& path)
      : path_(path), saved_(::dup(STDERR_FILENO)) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~CaughtStandardError() { Release(); }
  CaughtStandardError(const CaughtStandardError&) = delete;
  CaughtStandardError& operator=(const CaughtStandardError&) = delete;
  std::string Release() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    return ReadFile(path_);
  }

 private:
  std::string path_;
  int saved_;
};

}  // namespace velmora::testing
