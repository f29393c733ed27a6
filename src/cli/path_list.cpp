#include "cli/path_list.h"

#include <string>
#include <utility>

namespace velmora::cli {

void AppendPathList(std::istream& in, char separator, VectorBatchList& list) {
  std::string path;
  while (std::getline(in, path, separator)) {
    if (!path.empty()) {
      list.Append(std::move(path));
    }
    path.clear();
  }
}

}  // namespace velmora::cli
