#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/watch/file_look.h"
#include "core/watch/folder_id.h"
#include "core/watch/watch_time.h"

namespace velmora::watch {

// How the watch learns what arrives in a folder.
enum class FolderFeed : std::uint8_t {
  Events,   // the system's file events (inotify)
  Listing,  // a listing at intervals: a network or FUSE file system, or no watch left (the limit)
};

// The folders a watch holds, by the id of their events (or one of its own for a folder it
// lists), with the path each is known by: a root as given, a folder below it as the root's path
// and the names down to it, joined by single slashes, the spelling of the batch's own walk.
// A folder moved within the tree keeps its id and takes its new path, the folders below it too.
class WatchedFolders {
 public:
  struct Folder {
    std::string Path;
    FolderFeed Feed = FolderFeed::Events;
    bool Root = false;
    std::uint64_t Device = 0;  // what tells the folder at Path from another one there since
    std::uint64_t Inode = 0;
    // Listing: when it is listed next, and the names its last listing held (hashes of them, in
    // order), of which only the new ones are arrivals.
    Moment NextListing{};
    std::vector<std::uint64_t> Listed;
  };

  // Joins a folder's path and a name as the walk does: one slash between, none doubled.
  static std::string Joined(std::string_view folder, std::string_view name);
  // The same into path, whose storage is kept.
  static void Join(std::string_view folder, std::string_view name, std::string& path);

  // Adds the folder at path, fed by feed, under id; a folder listed gets an id of its own when
  // id is none. The id it is held under.
  FolderId Add(std::optional<FolderId> id, std::string path, FolderFeed feed, bool root,
               const FileLook& look);
  Folder* Find(FolderId id);
  // The folder held at path, or none.
  std::optional<FolderId> AtPath(const std::string& path) const;
  // The folder held that is the one look saw (device and inode), or none.
  std::optional<FolderId> Same(const FileLook& look) const;
  // The folder id now stands at path: it and the folders below it take the new path.
  void Moved(FolderId id, const std::string& path);
  // Lets go of the folder and of every folder below it; those let go of, the folder first, each
  // with how it was fed (only the events' ones have a watch to end).
  struct Removed {
    FolderId Id;
    FolderFeed Feed;
    bool operator==(const Removed&) const = default;
  };
  std::vector<Removed> RemoveTree(FolderId id);
  // The folders held directly below the folder at path.
  std::vector<FolderId> ChildrenOf(const std::string& path) const;
  std::vector<FolderId> All() const;
  std::size_t Count() const { return folders_.size(); }
  std::size_t Roots() const;

  // The names among names (a listing of the folder, in any order) that its last listing did not
  // hold; the listing is kept for the next.
  static std::vector<std::size_t> NewNames(Folder& folder, const std::vector<std::string>& names);

 private:
  std::vector<FolderId> Below(const std::string& folder) const;

  std::unordered_map<FolderId, Folder> folders_;
  std::map<std::string, FolderId> byPath_;  // in byte order, a folder's tree after it
  std::map<std::pair<std::uint64_t, std::uint64_t>, FolderId> byIdentity_;
  FolderId nextListed_ = FolderId{1} << 62;  // far above any event source's ids
};

// What an overflow of the event queue means: the events since the last read that came whole
// were lost, so every folder fed by events is listed, and each file whose change stamp is at or
// after that read (less two seconds, as file systems stamp with a coarse clock) arrived, or
// changed, since. A file untouched since then was seen by the events before, or was there before
// the watch began.
bool ChangedSince(const FileLook& look, WallTime since);

}  // namespace velmora::watch
