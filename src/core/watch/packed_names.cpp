/*
 * Stores names as one byte string plus an entry per name with its hash, offset, length and caller
 * value; Seal sorts the entries by hash, and Find binary-searches that order before comparing the
 * bytes.
 */
#include "core/watch/packed_names.h"

#include <algorithm>

#include "core/path/name_hash.h"

namespace velmora::watch {

std::uint64_t PackedNames::Hash(std::string_view name) {
  // Spread once more, so that names that differ in their last bytes sort apart.
  const std::uint64_t hash = NameHash(name);
  return hash ^ (hash >> 29);
}

void PackedNames::Add(std::string_view name, std::size_t value) {
  entries_.push_back(Entry{Hash(name), bytes_.size(), name.size(), value});
  bytes_.append(name);
}

// A stable sort keeps names with equal hashes in the order they were added, so Find reports their
// values in that order.
void PackedNames::Seal() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.Hash < b.Hash; });
}

std::string_view PackedNames::Name(std::size_t at) const {
  const Entry& entry = entries_[at];
  return std::string_view(bytes_).substr(entry.Offset, entry.Length);
}

std::size_t PackedNames::LowerBound(std::uint64_t hash) const {
  return static_cast<std::size_t>(
      std::lower_bound(entries_.begin(), entries_.end(), hash,
                       [](const Entry& entry, std::uint64_t want) { return entry.Hash < want; }) -
      entries_.begin());
}

}  // namespace velmora::watch
