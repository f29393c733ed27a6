#pragma once

#include <optional>
#include <string>

#include "platform/posix/base/held_folder.h"

namespace velmora::posix {

enum class ContentMatch {
  Different,
  Same,
  // Both are one file (one inode, under two names or one name reached twice): never remove one
  // as the other's duplicate, which could remove the only name there is.
  OneFile,
};

// Whether two regular files hold the same bytes, to tell a duplicate from a collision. The sizes
// are compared first, from statx, so that files of different sizes cost no open and no read;
// then the contents, a megabyte at a time, up to the first difference. A name is not followed:
// a symbolic link is not a regular file here. No value when a file cannot be read or is not a
// regular file; whyNot then says why in the system's words.
std::optional<ContentMatch> SameContent(PathAt a, PathAt b, std::string& whyNot);

// The same with the first file already open for reading (the batch's descriptor of its source);
// its file offset does not move.
std::optional<ContentMatch> SameContent(int a, PathAt b, std::string& whyNot);

}  // namespace velmora::posix
