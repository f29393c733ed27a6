#include "cli/path_list.h"

#include <string>

namespace velmora::cli {

void AppendPathList(std::istream& in, char separator, PackedBatchList& list) {
  std::string path;
  while (std::getline(in, path, separator)) {
    if (!path.empty()) {
      list.Append(path);
    }
  }
}

}  // namespace velmora::cli
