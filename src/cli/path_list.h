#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/packed_batch_list.h"

namespace velmora::cli {

// Cuts a list of paths, handed in pieces as it is read, into the batch list: each path ended by
// separator ('\n' or '\0') or by the end of the list, byte for byte. Empty paths are passed over;
// no other byte is taken away (a '\r' before a newline is part of its path). A path may be split
// anywhere between two pieces. A path longer than longest stops the reader, so that a list
// without separators (/dev/zero) costs no more memory than one path.
class PathListReader {
 public:
  static constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);

  PathListReader(char separator, PackedBatchList& list, std::size_t longest = kAnyLength)
      : separator_(separator), list_(list), longest_(longest) {}

  // False once a path is longer than longest: the rest of the list is not wanted.
  bool Take(std::string_view piece);
  // The list is over: a last path without a separator after it joins too.
  void End();
  // The number of the path (its line, counted from 1, empty ones too) that was too long; 0 while
  // none was.
  std::size_t TooLong() const { return tooLong_; }

 private:
  void Append(std::string_view path);

  char separator_;
  PackedBatchList& list_;
  std::size_t longest_;
  std::string pending_;    // the start of a path whose end is in a later piece
  std::size_t ended_ = 0;  // the paths ended so far
  std::size_t tooLong_ = 0;
};

}  // namespace velmora::cli
