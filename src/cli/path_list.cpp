#include "cli/path_list.h"

namespace velmora::cli {

void PathListReader::Append(std::string_view path) {
  if (!path.empty()) {
    list_.Append(path);
  }
}

bool PathListReader::Take(std::string_view piece) {
  if (tooLong_ != 0) {
    return false;
  }
  // piece holds, in order: the rest of the pending path, whole paths, the start of the next one.
  while (true) {
    const std::size_t end = piece.find(separator_);
    const std::string_view path = piece.substr(0, end);
    if (path.size() > longest_ - pending_.size()) {
      tooLong_ = ended_ + 1;
      pending_.clear();
      return false;
    }
    if (end == std::string_view::npos) {
      pending_.append(path);
      return true;
    }
    if (pending_.empty()) {
      Append(path);
    } else {
      pending_.append(path);
      Append(pending_);
      pending_.clear();
    }
    ++ended_;
    piece.remove_prefix(end + 1);
  }
}

void PathListReader::End() {
  if (tooLong_ == 0) {
    Append(pending_);
  }
  pending_.clear();
}

}  // namespace velmora::cli
