/*
 * Turns one inotify instance into folder events. The constructor opens the instance non-blocking.
 * Watch adds one watch per folder and names the fs.inotify setting whenever a limit refuses it.
 * Wait polls the stop pipe and the instance together, then ReadQueued drains the whole queue,
 * sorting each record into overflow, a watch's end, the folder moved away, a subfolder that came,
 * or a file that changed. A failed instance is remembered by its errno, so every later Watch is
 * refused and every Wait wakes only for a stop or its time.
 */
#include "platform/posix/watch/inotify_folder_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

using watch::FolderEventKind;

// IN_ONLYDIR and IN_DONT_FOLLOW make inotify_add_watch refuse a non-folder or a symbolic link, and
// IN_EXCL_UNLINK drops events for files already unlinked but still open.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                      IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                      IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Any of these means the kernel has dropped the watch, or is about to; IN_IGNORED also follows
// Unwatch's own removal.
constexpr std::uint32_t kWatchEnded = IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED;

// A read takes many events at once: each is 16 bytes and its name.
constexpr std::size_t kReadBuffer = 64 * 1024;

// The limit of fs.inotify, as the message names it: "fs.inotify.max_user_watches = 8192".
std::string Limit(const std::string& name) {
  // An unreadable file leaves value empty, and the text is then the setting's name alone, such as
  // "fs.inotify.max_user_watches".
  std::ifstream file("/proc/sys/fs/inotify/" + name);
  std::string value;
  file >> value;
  return "fs.inotify." + name + (value.empty() ? std::string() : " = " + value);
}

int Milliseconds(std::optional<watch::Span> timeout) {
  if (!timeout) {
    return -1;
  }
  if (*timeout <= watch::Span::zero()) {
    return 0;
  }
  // Rounded up, so that a wait never ends before its time and spins.
  const auto count = (timeout->count() + 999'999) / 1'000'000;
  // Clamped rather than narrowed, so a span too long for an int still waits INT_MAX milliseconds.
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

}  // namespace

InotifyFolderEvents::InotifyFolderEvents() : buffer_(kReadBuffer) {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) {
    // Kept so each Watch can tell EMFILE, the per-user instance limit, from other failures.
    instanceError_ = errno;
  }
}

InotifyFolderEvents::~InotifyFolderEvents() {
  if (inotify_ >= 0) {
    ::close(inotify_);
  }
}

watch::WatchOutcome InotifyFolderEvents::Watch(const std::string& path, watch::FolderId& id,
                                               std::string& whyNot) {
  if (inotify_ < 0) {
    if (instanceError_ == EMFILE) {
      whyNot = Limit("max_user_instances");
      return watch::WatchOutcome::Limit;
    }
    whyNot = SystemErrorText(instanceError_);
    return watch::WatchOutcome::Failed;
  }
  if (!IsCPath(path)) {
    whyNot = SystemErrorText(EINVAL);
    return watch::WatchOutcome::Failed;
  }
  const int watch = ::inotify_add_watch(inotify_, path.c_str(), kFolderMask);
  if (watch < 0) {
    // ENOSPC from inotify_add_watch means the per-user watch limit, not a full disk.
    if (errno == ENOSPC) {
      whyNot = Limit("max_user_watches");
      return watch::WatchOutcome::Limit;
    }
    whyNot = SystemErrorText(errno);
    return watch::WatchOutcome::Failed;
  }
  // The watch descriptor is the id, and the events carry it back as wd.
  id = static_cast<watch::FolderId>(watch);
  return watch::WatchOutcome::Watched;
}

void InotifyFolderEvents::Unwatch(watch::FolderId id) {
  if (inotify_ >= 0) {
    ::inotify_rm_watch(inotify_, static_cast<int>(id));
  }
}

void InotifyFolderEvents::Wait(std::optional<watch::Span> timeout, bool forEvents,
                               watch::Wakeup& wakeup) {
  const bool events = forEvents && inotify_ >= 0;
  int milliseconds = Milliseconds(timeout);
  // Without a descriptor a stop can wake, the wait looks at it a few times a second.
  constexpr int kStopLook = 250;
  // With no stop pipe, a wait is cut to 250 ms so that a stop is seen: an unbounded wait (-1) or a
  // 1000 ms wait becomes 250, and a 100 ms wait stays.
  if (stop_.Readable() < 0 && (milliseconds < 0 || milliseconds > kStopLook)) {
    milliseconds = kStopLook;
  }
  // A zero timeout or a stop already asked skips the poll and only drains what is queued; poll
  // ignores a negative descriptor, so a missing pipe or unwanted events drop out of the wait.
  if (milliseconds != 0 && !stop_.Asked()) {
    pollfd waits[2] = {{stop_.Readable(), POLLIN, 0}, {events ? inotify_ : -1, POLLIN, 0}};
    // A handler that runs on this thread ends the poll early, and the loop looks again.
    while (::poll(waits, 2, milliseconds) < 0 && errno == EINTR && !stop_.Asked()) {
    }
  }
  if (events) {
    ReadQueued(wakeup);
  }
  // A Stop the caller already set is never cleared.
  wakeup.Stop = wakeup.Stop || stop_.Asked();
}

void InotifyFolderEvents::ReadQueued(watch::Wakeup& wakeup) {
  while (true) {
    const ssize_t got = ::read(inotify_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero, or any error other than EINTR, also ends the drain.
    if (got <= 0) {
      return;  // EAGAIN: the queue is empty
    }
    // Each record is an inotify_event header and then len bytes of name; the header is copied out
    // because it may sit unaligned in the char buffer.
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
      inotify_event event;
      std::memcpy(&event, buffer_.data() + at, sizeof event);
      const char* name = buffer_.data() + at + sizeof event;
      at += sizeof event + event.len;
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        wakeup.Overflowed = true;
        continue;
      }
      const auto folder = static_cast<watch::FolderId>(event.wd);
      // Checked before IN_MOVE_SELF, so a record that carries both ends the watch.
      if ((event.mask & kWatchEnded) != 0) {
        wakeup.Add(folder, FolderEventKind::Ended, {});
        continue;
      }
      if ((event.mask & IN_MOVE_SELF) != 0) {
        wakeup.Add(folder, FolderEventKind::Gone, {});
        continue;
      }
      if (event.len == 0) {
        continue;  // the folder's own stamps or rights
      }
      // The name is padded with zero bytes to its length.
      const std::string_view entry(name, ::strnlen(name, event.len));
      // A subfolder is told only when it arrives; other events on it, such as IN_ATTRIB, are
      // dropped.
      if ((event.mask & IN_ISDIR) != 0) {
        if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
          wakeup.Add(folder, FolderEventKind::FolderCame, entry);
        }
        continue;
      }
      // Every other named event (created, modified, closed after a write, attributes changed,
      // moved in) is a file change.
      wakeup.Add(folder, FolderEventKind::FileChanged, entry);
    }
  }
}

std::string InotifyFolderEvents::QueueLimit() const {
  return Limit("max_queued_events");
}

}  // namespace velmora::posix
