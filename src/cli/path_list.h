#pragma once

#include <string>
#include <string_view>

#include "cli/packed_batch_list.h"

namespace velmora::cli {

// Cuts a list of paths, handed in pieces as it is read, into the batch list: each path ended by
// separator ('\n' or '\0') or by the end of the list, byte for byte. Empty paths are passed over;
// no other byte is taken away (a '\r' before a newline is part of its path). A path may be split
// anywhere between two pieces.
class PathListReader {
 public:
  PathListReader(char separator, PackedBatchList& list) : separator_(separator), list_(list) {}

  void Take(std::string_view piece);
  // The list is over: a last path without a separator after it joins too.
  void End();

 private:
  void Append(std::string_view path);

  char separator_;
  PackedBatchList& list_;
  std::string pending_;  // the start of a path whose end is in a later piece
};

}  // namespace velmora::cli
