#pragma once

#include <string>
#include <vector>

#include "core/watch/folder_looks.h"

namespace velmora::posix {

// The watch's looks over Linux calls: lstat for a file, readdir (whose entries carry their
// type) for a folder, statfs for its file system, and the monotonic and real-time clocks.
class PosixFolderLooks final : public watch::FolderLooks {
 public:
  watch::Moment Now() override;
  watch::WallTime WallNow() override;
  watch::FileLook Look(const std::string& path) override;
  bool List(const std::string& folder, std::vector<watch::ListedEntry>& entries,
            std::string& whyNot) override;
  bool SendsEvents(const std::string& folder, std::string& fileSystem) override;
};

}  // namespace velmora::posix
