#include "core/batch/file_group.h"

#include <algorithm>

namespace velmora {

namespace {

bool IsOneOf(std::string_view text, const std::vector<std::string>& items) {
  return std::find(items.begin(), items.end(), text) != items.end();
}

bool IsMemberSuffix(std::string_view suffix, const FileGroup& group) {
  return std::find(group.Members.begin(), group.Members.end(), suffix) != group.Members.end();
}

// Whether suffix (".xmp", ".JPG.xmp") makes a sidecar of one of the group's members: a sidecar
// item beside the stem, or beside a member's extension part.
bool IsSidecarSuffix(std::string_view suffix, const FileGroup& group,
                     const std::vector<std::string>& sidecars) {
  if (IsOneOf(suffix.substr(1), sidecars)) {
    return true;
  }
  for (const std::string& member : group.Members) {
    if (suffix.size() > member.size() + 1 && suffix.substr(0, member.size()) == member &&
        suffix[member.size()] == '.' && IsOneOf(suffix.substr(member.size() + 1), sidecars)) {
      return true;
    }
  }
  return false;
}

}  // namespace

CompanionRules::CompanionRules(const ExtensionList& extensions,
                               const std::vector<std::string>& sidecars, bool pair)
    : Extensions(extensions), Sidecars(sidecars), Pair(pair), Companions(sidecars) {
  if (pair) {
    Companions.Add(extensions);
  }
}

void FindCompanions(FileGroup& group, const CompanionRules& rules, FolderEntries& entries,
                    const TakenFiles& taken, std::vector<std::string>* shared) {
  if (rules.Sidecars.empty() && !rules.Pair) {
    return;
  }
  // Every companion is named Stem + "." + something: one look at the folder finds them all.
  std::string prefix = group.Stem;
  prefix += '.';
  std::vector<std::string> names;
  entries.NamesBeginningWith(group.Folder, prefix, rules.Companions, names);
  if (names.empty()) {
    return;
  }
  std::vector<std::string_view> suffixes;
  std::vector<std::string_view> takenSuffixes;
  suffixes.reserve(names.size());
  for (const std::string& name : names) {
    const std::string_view suffix = std::string_view(name).substr(group.Stem.size());
    if (IsMemberSuffix(suffix, group)) {
      continue;
    }
    if (taken.empty() || taken.count(group.Folder + name) == 0) {
      suffixes.push_back(suffix);
    } else if (shared != nullptr) {
      takenSuffixes.push_back(suffix);
    }
  }
  if (rules.Pair) {
    // A member's suffix is a whole extension part: a dot, then an item with no dot of its own.
    for (const std::string_view suffix : suffixes) {
      const std::string_view extension = suffix.substr(1);
      if (extension.find('.') == std::string_view::npos && rules.Extensions.Holds(extension)) {
        group.Members.emplace_back(suffix);
      }
    }
  }
  for (const std::string_view suffix : suffixes) {
    if (!IsMemberSuffix(suffix, group) && IsSidecarSuffix(suffix, group, rules.Sidecars)) {
      group.Sidecars.emplace_back(suffix);
    }
  }
  for (const std::string_view suffix : takenSuffixes) {
    if (IsSidecarSuffix(suffix, group, rules.Sidecars)) {
      shared->push_back(group.Folder + group.Stem + std::string(suffix));
    }
  }
}

}  // namespace velmora
