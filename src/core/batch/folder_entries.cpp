#include "core/batch/folder_entries.h"

#include <algorithm>

namespace velmora {

namespace {

// Asked of every name of every folder listed, against some ten short items that it mostly is
// none of: compared byte by byte in place, the first byte mostly telling, where a comparison
// through memcmp would cost a call for each item of the same length.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (a[index] != b[index]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ListedFolderEntries::HasOneOf(std::string_view name,
                                   const std::vector<std::string>& extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  const std::string_view extension = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(),
                     [extension](const std::string& item) { return SameBytes(item, extension); });
}

ListedFolderEntries::ExtensionFilter::ExtensionFilter(const std::vector<std::string>& extensions)
    : extensions_(extensions) {
  for (const std::string& extension : extensions) {
    lastBytes_.set(static_cast<unsigned char>(extension.empty() ? '.' : extension.back()));
  }
}

bool ListedFolderEntries::ExtensionFilter::Passes(std::string_view name) const {
  return !name.empty() && lastBytes_.test(static_cast<unsigned char>(name.back())) &&
         HasOneOf(name, extensions_);
}

void ListedFolderEntries::NamesBeginningWith(std::string_view folder, std::string_view prefix,
                                             const std::vector<std::string>& extensions,
                                             std::vector<std::string>& names) {
  const std::vector<std::string>& all = ListingOf(folder, extensions);
  auto name = std::lower_bound(all.begin(), all.end(), prefix,
                               [](const std::string& a, std::string_view b) { return a < b; });
  for (; name != all.end() && std::string_view(*name).substr(0, prefix.size()) == prefix; ++name) {
    names.push_back(*name);
  }
}

void ListedFolderEntries::ReadBeforeMovesInto(std::string_view folder,
                                              const std::vector<std::string>& extensions) {
  ListingOf(folder, extensions);
}

const std::vector<std::string>& ListedFolderEntries::ListingOf(
    std::string_view folder, const std::vector<std::string>& extensions) {
  if (lastFolder_ != nullptr && *lastFolder_ == folder) {
    return *lastListing_;
  }
  auto [found, added] = listings_.try_emplace(std::string(folder));
  if (added) {
    ReadFolder(found->first, extensions, found->second);
    // Byte order on every system: std::string compares its chars as unsigned bytes.
    std::sort(found->second.begin(), found->second.end());
  }
  lastFolder_ = &found->first;
  lastListing_ = &found->second;
  return found->second;
}

}  // namespace velmora
