#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/watch/folder_id.h"
#include "core/watch/watch_time.h"

namespace velmora::watch {

// What an event says of a name in a watched folder. Events are hints that a folder changed,
// never the whole truth: a look at the file, or a listing of the folder, is.
enum class FolderEventKind : std::uint8_t {
  FileChanged,  // a file was made there, written to, closed after a write, took new stamps or
                // rights, or moved in there under the name
  FolderCame,   // a folder was made there or moved in there under the name
  Gone,         // the watched folder itself was moved away (no name)
  Ended,        // the watched folder itself was removed or unmounted, and its watch with it (no
                // name): a folder at its path now is another, though it may bear the same inode
};

struct FolderEvent {
  FolderId Folder = 0;
  FolderEventKind Kind = FolderEventKind::FileChanged;
  std::size_t NameAt = 0;  // where its name lies in the wakeup's Names
  std::size_t NameLength = 0;
};

// What a wait brought. Its storage is kept from wait to wait, so that a burst of thousands of
// events costs no allocation for each.
struct Wakeup {
  std::vector<FolderEvent> Events;  // in the order they came
  std::string Names;                // the events' names, one after the other
  bool Overflowed = false;          // the queue overflowed after the last wait: events were lost
  bool Stop = false;                // SIGINT or SIGTERM asked the watch to end

  // Appends an event, unless it says again what the one before it said (a writer's writes).
  void Add(FolderId folder, FolderEventKind kind, std::string_view name) {
    if (!Events.empty() && Events.back().Folder == folder && Events.back().Kind == kind &&
        NameOf(Events.back()) == name) {
      return;
    }
    Events.push_back(FolderEvent{folder, kind, Names.size(), name.size()});
    Names.append(name);
  }
  std::string_view NameOf(const FolderEvent& event) const {
    return std::string_view(Names).substr(event.NameAt, event.NameLength);
  }
  void Clear() {
    Events.clear();
    Names.clear();
    Overflowed = false;
    Stop = false;
  }
};

enum class WatchOutcome : std::uint8_t {
  Watched,
  Limit,   // the system's limit of watches (or of event sources) is reached: list it instead
  Failed,  // it cannot be watched (its rights); whyNot in the system's words
};

// The file events of the watched folders, and the signals that end a watch. One source a
// process: it takes SIGINT and SIGTERM over for as long as it lives.
class FolderEvents {
 public:
  virtual ~FolderEvents() = default;
  // Watches the folder at path (never through a symbolic link) for the events above; id names
  // it in them. A folder watched already, under another path, keeps its id. Limit names the
  // limit in whyNot ("fs.inotify.max_user_watches = 8192").
  virtual WatchOutcome Watch(const std::string& path, FolderId& id, std::string& whyNot) = 0;
  virtual void Unwatch(FolderId id) = 0;
  // Waits until an event comes (where forEvents; else only a stop ends the wait), a stop is
  // asked for, or timeout has passed (none: no end), and appends what came to wakeup, every
  // event queued by then. A zero timeout takes what is queued and returns.
  virtual void Wait(std::optional<Span> timeout, bool forEvents, Wakeup& wakeup) = 0;
  // Whether a stop was asked for since the source began: asked between two files of a batch.
  virtual bool StopAsked() const = 0;
  // The limit an overflow met, for the message: "fs.inotify.max_queued_events = 16384".
  virtual std::string QueueLimit() const = 0;
};

}  // namespace velmora::watch
