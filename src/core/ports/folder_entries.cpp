/*
 * Keeps, for each folder a batch asks about, its listing read once through ReadFolder, sorted into
 * byte order and stored in listings_, so a prefix lookup is a binary search over names already
 * held. A pointer pair remembers the listing asked for last and skips the map while a batch stays
 * in one folder. ExtensionFilter lets ReadFolder reject most names by their last byte before the
 * full extension is compared.
 */
#include "core/ports/folder_entries.h"

#include <algorithm>

#include "core/batch/media_kind.h"

namespace velmora {

// For "IMG_1.jpg" the dot is at 5 and "jpg" is compared; a name with no dot has no extension and
// never matches.
bool ListedFolderEntries::HasOneOf(std::string_view name, const ExtensionList& extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  return extensions.Holds(name.substr(dot + 1));
}

ListedFolderEntries::ExtensionFilter::ExtensionFilter(const ExtensionList& extensions)
    : extensions_(extensions) {
  const auto mark = [this](char last) { lastBytes_.set(static_cast<unsigned char>(last)); };
  for (const std::string& extension : extensions.Items()) {
    // A name such as "photo." ends in its dot and has an empty extension, so the dot's byte stands
    // for an empty extension.
    mark(extension.empty() ? '.' : extension.back());
  }
  if (extensions.HoldsMedia()) {
    // The media word's extensions match in any ASCII case.
    for (const std::string_view extension : MediaExtensions()) {
      const char last = extension.back();
      mark(last);
      // The other case is marked too, so "IMG.JPG" is not rejected by the bitset before HasOneOf
      // judges it.
      if (last >= 'a' && last <= 'z') {
        mark(static_cast<char>(last - 'a' + 'A'));
      } else if (last >= 'A' && last <= 'Z') {
        mark(static_cast<char>(last - 'A' + 'a'));
      }
    }
  }
}

bool ListedFolderEntries::ExtensionFilter::Passes(std::string_view name) const {
  return !name.empty() && lastBytes_.test(static_cast<unsigned char>(name.back())) &&
         HasOneOf(name, extensions_);
}

void ListedFolderEntries::NamesBeginningWith(std::string_view folder, std::string_view prefix,
                                             const ExtensionList& extensions,
                                             std::vector<std::string>& names) {
  const std::vector<std::string>& all = ListingOf(folder, extensions);
  // In byte order every name beginning with prefix follows the first name not less than it, so the
  // loop stops at the first that does not: for "IMG_1", "IMG_1.xmp" and "IMG_12.xmp" are both
  // taken.
  auto name = std::lower_bound(all.begin(), all.end(), prefix,
                               [](const std::string& a, std::string_view b) { return a < b; });
  for (; name != all.end() && std::string_view(*name).substr(0, prefix.size()) == prefix; ++name) {
    names.push_back(*name);
  }
}

void ListedFolderEntries::ReadBeforeMovesInto(std::string_view folder,
                                              const ExtensionList& extensions) {
  // The listing is discarded here; reading it now keeps the folder as it stood before the moves.
  ListingOf(folder, extensions);
}

const std::vector<std::string>& ListedFolderEntries::ListingOf(std::string_view folder,
                                                               const ExtensionList& extensions) {
  // The extensions only matter on a folder's first read; a later call with other extensions gets
  // the kept listing.
  if (lastFolder_ != nullptr && *lastFolder_ == folder) {
    return *lastListing_;
  }
  // An unreadable folder keeps its empty listing and is not read again.
  auto [found, added] = listings_.try_emplace(std::string(folder));
  if (added) {
    ReadFolder(found->first, extensions, found->second);
    // Byte order on every system: std::string compares its chars as unsigned bytes.
    std::sort(found->second.begin(), found->second.end());
  }
  // Pointers into the map stay valid on later insertions, since an unordered_map does not move its
  // elements when it rehashes.
  lastFolder_ = &found->first;
  lastListing_ = &found->second;
  return found->second;
}

}  // namespace velmora
