#pragma once

#include <unistd.h>

#include <utility>

namespace velmora::posix {

// A file descriptor that closes itself unless handed on. It holds files opened for reading, and
// copies that are named already and made durable by a sync of their whole file system (see
// SyncRound), so a failed close loses nothing. Moving hands the descriptor on.
class UniqueDescriptor {
 public:
  explicit UniqueDescriptor(int value = -1) : value_(value) {}
  ~UniqueDescriptor() { Reset(); }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : value_(other.Release()) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) {
      Reset(other.Release());
    }
    return *this;
  }
  int Get() const { return value_; }
  int Release() { return std::exchange(value_, -1); }
  // Closes the descriptor held, if any, and holds value instead.
  void Reset(int value = -1) {
    if (value_ >= 0) {
      ::close(value_);
    }
    value_ = value;
  }

 private:
  int value_;
};

}  // namespace velmora::posix
