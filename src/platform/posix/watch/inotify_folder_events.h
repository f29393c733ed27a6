#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/watch/folder_events.h"
#include "platform/posix/watch/stop_signals.h"

namespace velmora::posix {

// The folder events over inotify: one instance, one watch a folder, non-blocking reads of the
// whole queue after a poll(2) that sleeps in the kernel until an event or a stop comes. Subscribed
// to what tells a file's arrival and its writes (IN_CREATE, IN_MODIFY, IN_CLOSE_WRITE,
// IN_ATTRIB, IN_MOVED_TO) and the end of the folder itself (IN_DELETE_SELF, IN_MOVE_SELF,
// IN_UNMOUNT, IN_IGNORED); what leaves a folder needs no event, as a look finds it gone, and its
// events would fill the queue twice as fast with a batch's own renames. A system that gives no
// instance (fs.inotify.max_user_instances) refuses every watch as its limit, and its waits
// wake for stops and time alone.
class InotifyFolderEvents final : public watch::FolderEvents {
 public:
  InotifyFolderEvents();
  ~InotifyFolderEvents() override;
  InotifyFolderEvents(const InotifyFolderEvents&) = delete;
  InotifyFolderEvents& operator=(const InotifyFolderEvents&) = delete;

  watch::WatchOutcome Watch(const std::string& path, watch::FolderId& id,
                            std::string& whyNot) override;
  void Unwatch(watch::FolderId id) override;
  void Wait(std::optional<watch::Span> timeout, bool forEvents, watch::Wakeup& wakeup) override;
  bool StopAsked() const override { return stop_.Asked(); }
  std::string QueueLimit() const override;

 private:
  void ReadQueued(watch::Wakeup& wakeup);

  StopSignals stop_;
  int inotify_ = -1;
  int instanceError_ = 0;  // why there is no instance
  std::vector<char> buffer_;
};

}  // namespace velmora::posix
