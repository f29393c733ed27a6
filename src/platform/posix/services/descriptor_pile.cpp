#include "platform/posix/services/descriptor_pile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora::posix {

namespace {

constexpr std::size_t kMostHeld = 64;

void CloseRun(int first, int last) {
  if (first == last) {
    ::close(first);
    return;
  }
  // A kernel before 5.9 knows no close_range; each is closed on its own there.
  if (::close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) != 0 &&
      errno == ENOSYS) {
    for (int descriptor = first; descriptor <= last; ++descriptor) {
      ::close(descriptor);
    }
  }
}

}  // namespace

DescriptorPile::DescriptorPile(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {
  held_.reserve(capacity_);
}

DescriptorPile::~DescriptorPile() {
  CloseAll();
}

std::size_t DescriptorPile::CapacityForThisProcess() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kMostHeld;
  }
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 16), 1, kMostHeld);
}

void DescriptorPile::Add(int descriptor) {
  if (held_.size() == capacity_) {
    CloseAll();
  }
  held_.push_back(descriptor);
}

void DescriptorPile::CloseAll() {
  if (held_.empty()) {
    return;
  }
  // The kernel hands out the lowest free number, so the pile is mostly in order already.
  std::sort(held_.begin(), held_.end());
  int first = held_.front();
  int last = first;
  for (std::size_t index = 1; index < held_.size(); ++index) {
    if (held_[index] != last + 1) {
      CloseRun(first, last);
      first = held_[index];
    }
    last = held_[index];
  }
  CloseRun(first, last);
  held_.clear();
}

}  // namespace velmora::posix
