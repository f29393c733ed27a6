#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/watch/file_look.h"
#include "core/watch/folder_id.h"
#include "core/watch/watch_time.h"

namespace velmora::watch {

// The files that arrived in the watched folders and wait to be taken, and when each may be.
//
// A file has settled once no event (or listing) has named it for the settle time and two looks
// at it, the later taken at least the settle time after the last naming, found it the same
// (size, last write, change stamp) the settle time apart. Each naming brings a look, so a file
// copied or appended to settles the settle time after its last write, and one that a writer
// keeps open and appends to is named by every write and never settles meanwhile; one whose
// writer sends no events (another machine's, over a share) is looked at again until two looks
// the settle time apart agree. A folder is quiet once nothing in it was named for the settle time
// and every file of it waiting has settled: then its files are taken together, so that a Live
// Photo's video that lands a moment after its picture, and a sidecar after its photo, share a
// batch. A file found gone, or no longer a file, waits no more.
class Arrivals {
 public:
  explicit Arrivals(Span settle) : settle_(settle) {}

  // An event or a listing named the file name of folder at now, which looks like look.
  void Named(FolderId folder, std::string_view name, Moment now, const FileLook& look);
  bool Waits(FolderId folder, std::string_view name) const;
  // The folder is gone: none of its files waits any more.
  void Forget(FolderId folder);
  bool Empty() const { return folders_.empty(); }

  // When the next look is due, or a folder may be quiet; none while nothing waits.
  std::optional<Moment> NextDue() const;
  // Takes a look, through look, at each file whose look is due at now.
  using LookAt = std::function<FileLook(FolderId folder, const std::string& name)>;
  void LookAtDue(Moment now, const LookAt& look);

  struct TakenFile {
    std::string Name;
    FileLook Look;  // as it settled
  };
  struct QuietFolder {
    FolderId Folder;
    std::vector<TakenFile> Files;
  };
  // Takes out the files of every folder quiet at now, appended to quiet.
  void TakeQuiet(Moment now, std::vector<QuietFolder>& quiet);

 private:
  struct Waiting {
    Moment LastNamed{};
    FileLook Look;
    Moment LookedAt{};
    Moment SameSince{};  // the look that first saw Look
    bool Settled(Span settle) const {
      return LookedAt - LastNamed >= settle && LookedAt - SameSince >= settle;
    }
    Moment Due(Span settle) const { return std::max(LastNamed, SameSince) + settle; }
  };
  // Names are found by their view: a naming costs no allocation for a file that waits already.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>()(name);
    }
  };
  struct Folder {
    Moment LastNamed{};
    std::unordered_map<std::string, Waiting, NameHash, std::equal_to<>> Files;
  };
  // Takes a look into file; false when the file waits no more.
  static bool Take(Waiting& file, Moment now, const FileLook& look);

  Span settle_;
  std::unordered_map<FolderId, Folder> folders_;
};

}  // namespace velmora::watch
