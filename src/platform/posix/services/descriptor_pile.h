#pragma once

#include <cstddef>
#include <vector>

namespace velmora::posix {

// Descriptors of files opened for reading whose close can wait. They are closed together once
// the pile is full: one close_range for each run of consecutive numbers, where one close each
// would enter the kernel once a file. Only numbers the pile holds are ever closed, so a
// descriptor of someone else's between two of ours (one inherited, the journal's) stays open.
class DescriptorPile {
 public:
  // The pile holds at most capacity descriptors; at most a sixteenth of the soft limit on open
  // files, so that what else the program opens is never refused for them.
  explicit DescriptorPile(std::size_t capacity);
  ~DescriptorPile();
  DescriptorPile(const DescriptorPile&) = delete;
  DescriptorPile& operator=(const DescriptorPile&) = delete;

  // The capacity for a pile beside the rest of a program, from the soft limit on open files.
  static std::size_t CapacityForThisProcess();

  // Takes descriptor over; the pile is closed first when it is full.
  void Add(int descriptor);
  // Closes every descriptor held; nothing was written through them, so a failed close loses
  // nothing.
  void CloseAll();
  bool Empty() const { return held_.empty(); }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::vector<int> held_;
  std::size_t capacity_;
};

}  // namespace velmora::posix
