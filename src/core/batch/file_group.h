#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/batch/extension_list.h"
#include "core/ports/folder_entries.h"

namespace velmora {

// The files that take one new name together. Every file is Folder + Stem + a suffix of its own,
// and a new name replaces the stem only, so that each file keeps its suffix: the members (a
// batch's entry, and with pairs the other files of its folder that share its stem and have an
// extension of the list) keep their extension parts, and the sidecars of each member keep
// theirs (".xmp" beside the stem, ".JPG.xmp" beside a member's whole name).
struct FileGroup {
  // A companion whose name is not the stem with a suffix it keeps: a Takeout JSON, which a
  // numbered copy "IMG(1).jpg" has as "IMG.jpg(1).json" and a long name has cut short. It takes
  // the new stem with a suffix of its own.
  struct NamedCompanion {
    std::string Name;        // in Folder
    std::string NewSuffix;   // after the new stem
    std::size_t Member = 0;  // the member it goes with
  };

  std::string Folder;                 // the folder part, its last delimiter included
  std::string Stem;                   // the name before the members' extension part
  std::vector<std::string> Members;   // the entry's extension part first
  std::vector<std::string> Sidecars;  // in byte order of their names
  std::vector<NamedCompanion> Named = {};

  std::size_t Size() const { return Members.size() + Sidecars.size() + Named.size(); }
  // The suffix file index takes after a new stem, counting the members first, then the sidecars,
  // then the named companions. A member's or a sidecar's is the one its path ends with.
  const std::string& SuffixOf(std::size_t index) const {
    if (index < Members.size()) {
      return Members[index];
    }
    index -= Members.size();
    return index < Sidecars.size() ? Sidecars[index] : Named[index - Sidecars.size()].NewSuffix;
  }
  std::string PathOf(std::size_t index) const {
    std::string path;
    AssignPathOf(index, path);
    return path;
  }
  // The same into path, whose storage is kept: the batch names each file several times.
  void AssignPathOf(std::size_t index, std::string& path) const {
    const std::size_t named = Members.size() + Sidecars.size();
    if (index >= named) {
      path.assign(Folder);
      path += Named[index - named].Name;
      return;
    }
    const std::string& suffix = SuffixOf(index);
    path.reserve(Folder.size() + Stem.size() + suffix.size());
    path.assign(Folder);
    path += Stem;
    path += suffix;
  }
};

// What finds the companions of an entry.
struct CompanionRules {
  CompanionRules(const ExtensionList& extensions, const std::vector<std::string>& sidecars,
                 bool pair);

  const ExtensionList& Extensions;           // the list's
  const std::vector<std::string>& Sidecars;  // without the dot; empty for none
  const bool Pair;
  // The extensions a companion can have: the sidecars', and with pairs the list's.
  ExtensionList Companions;
};

// The files that went with a group other than their own entry's, by path: for each, the entry
// of the group it went with.
using TakenFiles = std::unordered_map<std::string, std::string>;

// Adds to group, which holds the entry as its one member, the companions that entries finds in
// its folder: with pairs, the files named Stem.X for X in the extensions; then the sidecars of
// every member. A path in taken (a file that went with an earlier group) is none of them; when
// shared is given, the paths of those that would have been sidecars of the group are appended
// to it (STEM.xmp fits STEM.jpg and STEM.png alike, and goes with the first).
void FindCompanions(FileGroup& group, const CompanionRules& rules, FolderEntries& entries,
                    const TakenFiles& taken, std::vector<std::string>* shared = nullptr);

}  // namespace velmora
