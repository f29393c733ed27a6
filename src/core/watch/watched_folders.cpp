/*
 * Holds the watched folders by id, with byPath_ ordered by path, so everything below a folder
 * forms one run after its path plus '/', and byIdentity_ keyed by device and inode. Add registers
 * a folder under the event source's id or a fresh one, Moved rewrites the paths of a folder and
 * all below it, and RemoveTree drops them all. NewNames keeps each folder's last listing as sorted
 * name hashes, to report the names not present the previous time.
 */
#include "core/watch/watched_folders.h"

#include <algorithm>

#include "core/path/name_hash.h"

namespace velmora::watch {

namespace {

// The margin of the clock a file system stamps changes with against the one the watch reads: a
// tick of the kernel's coarse clock, and on FAT, as a card has it, two seconds.
constexpr Span kStampMargin = std::chrono::seconds(2);

// What the paths of the folders below folder begin with.
std::string PrefixBelow(const std::string& folder) {
  // "/photos" gives "/photos/", while "/" and an empty path stay as they are; without the slash,
  // "/photos2" would count as below "/photos".
  return folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

}  // namespace

// The ids of the folders held below folder, in byte order of their paths.
std::vector<FolderId> WatchedFolders::Below(const std::string& folder) const {
  const std::string prefix = PrefixBelow(folder);
  std::vector<FolderId> below;
  for (auto held = byPath_.lower_bound(prefix);
       held != byPath_.end() && held->first.compare(0, prefix.size(), prefix) == 0; ++held) {
    // An entry equal to the prefix is the folder's own path spelt with a trailing slash, not a
    // folder below it.
    if (held->first.size() > prefix.size()) {
      below.push_back(held->second);
    }
  }
  return below;
}

std::string WatchedFolders::Joined(std::string_view folder, std::string_view name) {
  std::string path;
  Join(folder, name, path);
  return path;
}

void WatchedFolders::Join(std::string_view folder, std::string_view name, std::string& path) {
  path.assign(folder);
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
}

FolderId WatchedFolders::Add(std::optional<FolderId> id, std::string path, FolderFeed feed,
                             bool root, const FileLook& look) {
  // A folder that the event source gave no id takes the next id counted by nextListed_.
  const FolderId held = id ? *id : nextListed_++;
  Folder& folder = folders_[held];
  folder.Path = std::move(path);
  folder.Feed = feed;
  folder.Root = root;
  folder.Device = look.Device;
  folder.Inode = look.Inode;
  // A path or identity already held is pointed at the new id; the folder it named before stays in
  // folders_.
  byPath_[folder.Path] = held;
  byIdentity_[{look.Device, look.Inode}] = held;
  return held;
}

WatchedFolders::Folder* WatchedFolders::Find(FolderId id) {
  const auto found = folders_.find(id);
  return found == folders_.end() ? nullptr : &found->second;
}

std::optional<FolderId> WatchedFolders::AtPath(const std::string& path) const {
  const auto found = byPath_.find(path);
  return found == byPath_.end() ? std::nullopt : std::optional<FolderId>(found->second);
}

std::optional<FolderId> WatchedFolders::Same(const FileLook& look) const {
  const auto found = byIdentity_.find({look.Device, look.Inode});
  return found == byIdentity_.end() ? std::nullopt : std::optional<FolderId>(found->second);
}

void WatchedFolders::Moved(FolderId id, const std::string& path) {
  Folder* moved = Find(id);
  if (moved == nullptr || moved->Path == path) {
    return;
  }
  // Copied because the loop rewrites moved->Path; the tree starts with the moved folder itself.
  const std::string old = moved->Path;
  std::vector<FolderId> tree = Below(old);
  tree.insert(tree.begin(), id);
  for (const FolderId member : tree) {
    Folder& folder = folders_.at(member);
    byPath_.erase(folder.Path);
    // Moving "/a" to "/b" turns "/a/x/y" into "/b" + "/x/y", that is "/b/x/y".
    folder.Path = path + folder.Path.substr(old.size());
  }
  // All old paths are erased before any new one is inserted, so that moving "/a" to "/a/a" cannot
  // erase the new "/a/a" as the old path of a folder below.
  for (const FolderId member : tree) {
    byPath_[folders_.at(member).Path] = member;
  }
}

std::vector<WatchedFolders::Removed> WatchedFolders::RemoveTree(FolderId id) {
  std::vector<Removed> removed;
  const Folder* top = Find(id);
  if (top == nullptr) {
    return removed;
  }
  std::vector<FolderId> tree = Below(top->Path);
  tree.insert(tree.begin(), id);
  for (const FolderId member : tree) {
    const auto found = folders_.find(member);
    removed.push_back(Removed{member, found->second.Feed});
    const auto held = byPath_.find(found->second.Path);
    // Only erased while the index still names this member, since a later Add may have given the
    // path or identity to another folder.
    if (held != byPath_.end() && held->second == member) {
      byPath_.erase(held);
    }
    const auto same = byIdentity_.find({found->second.Device, found->second.Inode});
    if (same != byIdentity_.end() && same->second == member) {
      byIdentity_.erase(same);
    }
    folders_.erase(found);
  }
  return removed;
}

std::vector<FolderId> WatchedFolders::ChildrenOf(const std::string& path) const {
  const std::size_t prefix = PrefixBelow(path).size();
  std::vector<FolderId> children;
  for (const FolderId id : Below(path)) {
    // A direct child has no further '/' after the prefix: below "/a", "/a/b" counts and "/a/b/c"
    // does not.
    if (folders_.at(id).Path.find('/', prefix) == std::string::npos) {
      children.push_back(id);
    }
  }
  return children;
}

std::vector<FolderId> WatchedFolders::All() const {
  std::vector<FolderId> all;
  all.reserve(byPath_.size());
  // In byte order of the paths, so every folder comes before the folders below it.
  for (const auto& [path, id] : byPath_) {
    all.push_back(id);
  }
  return all;
}

std::size_t WatchedFolders::Roots() const {
  return static_cast<std::size_t>(std::count_if(
      folders_.begin(), folders_.end(), [](const auto& folder) { return folder.second.Root; }));
}

std::vector<std::size_t> WatchedFolders::NewNames(Folder& folder,
                                                  const std::vector<std::string>& names) {
  std::vector<std::uint64_t> listed;
  listed.reserve(names.size());
  std::vector<std::size_t> added;
  for (std::size_t index = 0; index < names.size(); ++index) {
    // A listing keeps eight bytes a name, not the name.
    const std::uint64_t hash = NameHash(names[index]);
    listed.push_back(hash);
    // Compared with the previous listing's sorted hashes: on a first listing every name is new,
    // and a name whose hash matches an older name's is not reported.
    if (!std::binary_search(folder.Listed.begin(), folder.Listed.end(), hash)) {
      added.push_back(index);
    }
  }
  // Sorted so that the next listing can binary-search it.
  std::sort(listed.begin(), listed.end());
  folder.Listed = std::move(listed);
  return added;
}

bool ChangedSince(const FileLook& look, WallTime since) {
  // With the two-second margin, a since of 10 s accepts change stamps from 8 s on.
  return look.Changed >= since - kStampMargin;
}

}  // namespace velmora::watch
