#pragma once

#include <unistd.h>

#include <utility>

namespace velmora::posix {

// A file descriptor that closes itself unless handed on. Only files opened for reading are held
// this way, so a failed close loses nothing.
class UniqueDescriptor {
 public:
  explicit UniqueDescriptor(int value) : value_(value) {}
  ~UniqueDescriptor() {
    if (value_ >= 0) {
      ::close(value_);
    }
  }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
  int Get() const { return value_; }
  int Release() { return std::exchange(value_, -1); }

 private:
  int value_;
};

}  // namespace velmora::posix
