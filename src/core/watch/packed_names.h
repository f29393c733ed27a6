#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::watch {

// Names packed for a batch's thousands of files: their bytes one after the other in one string,
// and beside them each name's hash and place, sorted by hash once the batch is done, so that
// remembering a file costs no allocation of its own and finding one a binary search. Each name
// carries a value of the caller's (an index into a table of its own).
class PackedNames {
 public:
  void Add(std::string_view name, std::size_t value = 0);
  // Sorts the names for Find; no name is added after.
  void Seal();
  std::size_t Count() const { return entries_.size(); }
  // Calls found with the value of each sealed name equal to name.
  template <typename Found>
  void Find(std::string_view name, Found found) const {
    const std::uint64_t hash = Hash(name);
    for (std::size_t at = LowerBound(hash); at < entries_.size() && entries_[at].Hash == hash;
         ++at) {
      if (Name(at) == name) {
        found(entries_[at].Value);
      }
    }
  }
  bool Holds(std::string_view name) const {
    bool held = false;
    Find(name, [&held](std::size_t) { held = true; });
    return held;
  }

 private:
  struct Entry {
    std::uint64_t Hash;
    std::size_t Offset;
    std::size_t Length;
    std::size_t Value;
  };
  static std::uint64_t Hash(std::string_view name);
  std::string_view Name(std::size_t at) const;
  std::size_t LowerBound(std::uint64_t hash) const;

  std::string bytes_;
  std::vector<Entry> entries_;
};

}  // namespace velmora::watch
