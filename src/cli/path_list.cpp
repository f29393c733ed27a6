#include "cli/path_list.h"

namespace velmora::cli {

void PathListReader::Append(std::string_view path) {
  if (!path.empty()) {
    list_.Append(path);
  }
}

void PathListReader::Take(std::string_view piece) {
  // piece holds, in order: the rest of the pending path, whole paths, the start of the next one.
  std::size_t end = piece.find(separator_);
  if (end == std::string_view::npos) {
    pending_.append(piece);
    return;
  }
  pending_.append(piece.substr(0, end));
  Append(pending_);
  pending_.clear();
  std::size_t start = end + 1;
  while ((end = piece.find(separator_, start)) != std::string_view::npos) {
    Append(piece.substr(start, end - start));
    start = end + 1;
  }
  pending_.assign(piece.substr(start));
}

void PathListReader::End() {
  Append(pending_);
  pending_.clear();
}

}  // namespace velmora::cli
