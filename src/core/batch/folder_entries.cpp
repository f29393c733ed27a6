#include "core/batch/folder_entries.h"

#include <algorithm>

namespace velmora {

bool ListedFolderEntries::HasOneOf(std::string_view name,
                                   const std::vector<std::string>& extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  const std::string_view extension = name.substr(dot + 1);
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

void ListedFolderEntries::NamesBeginningWith(std::string_view folder, std::string_view prefix,
                                             const std::vector<std::string>& extensions,
                                             std::vector<std::string>& names) {
  const std::vector<std::string>& all = ListingOf(folder, extensions).Names;
  auto name = std::lower_bound(all.begin(), all.end(), prefix,
                               [](const std::string& a, std::string_view b) { return a < b; });
  for (; name != all.end() && std::string_view(*name).substr(0, prefix.size()) == prefix; ++name) {
    names.push_back(*name);
  }
}

const ListedFolderEntries::Listing& ListedFolderEntries::ListingOf(
    std::string_view folder, const std::vector<std::string>& extensions) {
  const auto found =
      std::find_if(listings_.begin(), listings_.end(),
                   [folder](const Listing& listing) { return listing.Folder == folder; });
  if (found != listings_.end()) {
    std::rotate(listings_.begin(), found, found + 1);
    return listings_.front();
  }
  if (listings_.size() == kFoldersKept) {
    listings_.pop_back();
  }
  Listing listing{std::string(folder), {}};
  ReadFolder(listing.Folder, extensions, listing.Names);
  // Byte order on every system: std::string compares its chars as unsigned bytes.
  std::sort(listing.Names.begin(), listing.Names.end());
  listings_.insert(listings_.begin(), std::move(listing));
  return listings_.front();
}

}  // namespace velmora
