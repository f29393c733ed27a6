#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// FNV-1a over a name's bytes: a fixed, documented hash, the same on every system and in every
// later version, for a name kept as eight bytes or made from a name too long to keep.
constexpr std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : name) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace velmora
