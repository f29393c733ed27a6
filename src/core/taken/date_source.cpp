/*
 * Maps each DateSource to its command word and back through one table, which keeps both directions
 * in step; each lookup scans the five entries in turn.
 */
#include "core/taken/date_source.h"

#include <utility>

namespace velmora {

namespace {

constexpr std::pair<DateSource, std::string_view> kWords[] = {
    {DateSource::Metadata, "metadata"}, {DateSource::Takeout, "takeout"},
    {DateSource::Name, "name"},         {DateSource::LastWrite, "modified"},
    {DateSource::Creation, "created"},
};

}  // namespace

std::string_view DateSourceWord(DateSource source) {
  for (const auto& [named, word] : kWords) {
    if (named == source) {
      return word;
    }
  }
  // An empty view, for a value the table lacks.
  return {};
}

std::optional<DateSource> DateSourceOfWord(std::string_view word) {
  for (const auto& [source, named] : kWords) {
    if (named == word) {
      return source;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
