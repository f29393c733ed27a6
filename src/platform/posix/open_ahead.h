#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/batch_list.h"
#include "platform/posix/regular_file_calls.h"

namespace velmora::posix {

// A regular file opened and locked, with the statx that found it regular.
struct LockedFile {
  int Descriptor = -1;
  struct statx Stamps {};
};

// Opens the files of a batch's next entries on a thread of its own, while the batch moves the
// ones before: the statx, open and flock of one file run beside the move of another, on another
// core. What the thread finds is only taken when it still holds: the next entry's path, a file
// opened and locked, and no move of the batch since its statx can have changed what that path
// names (no moved file was it, no move went by a path the batch had not opened). Anything else
// (a refusal, a file gone, a file the batch holds itself) is opened again by the caller, in
// turn, so every answer is the one a batch that opens each file in turn would give.
//
// The list is read by the thread until Stop, and must not change before.
class OpenAhead {
 public:
  // Starts the thread on entries [0, list.Count()); at most depth files are held open ahead.
  OpenAhead(const BatchList& list, std::size_t depth);
  ~OpenAhead();
  OpenAhead(const OpenAhead&) = delete;
  OpenAhead& operator=(const OpenAhead&) = delete;

  // The file opened ahead for the next entry, when that entry is path and what was found still
  // holds; the caller then owns the descriptor. Entries before it that the batch passed by
  // without opening them are let go.
  std::optional<LockedFile> Take(const std::string& path);

  // A move of the batch succeeded: of the file known by id, or, without one, by a path the batch
  // had not opened.
  void Moved(const std::optional<FileId>& id);

  // Holds the thread between two files until Resume, so that it takes no lock meanwhile.
  void Pause();
  void Resume();
  // While paused: closes the files opened ahead that are id, so that the caller can lock it;
  // false when none was.
  bool LetGo(const FileId& id);

  // Ends the thread and closes every file it opened that was not taken.
  void Stop();

 private:
  struct Slot {
    std::string Path;
    bool Opened = false;
    LockedFile File;
    std::uint64_t MovesBefore = 0;  // the batch's moves when the statx was made
  };

  void Run();
  // Waits until entry index may be opened: room in the ring, no pause. False once stopping.
  bool AwaitTurn(std::size_t index);
  // Waits until the thread has handed in entry taken. False when it never will: it is done.
  bool AwaitEntry(std::size_t taken);
  void OpenEntry(std::size_t index, HeldFolder& folder);
  // Wakes the other side if it sleeps.
  void WakeCaller();
  void WakeThread();
  bool StillHolds(const Slot& slot) const;
  static void Close(Slot& slot);

  const BatchList& list_;
  const std::size_t count_;
  std::vector<Slot> slots_;  // entry i in slots_[i % size]

  // Entries [taken_, opened_) wait in their slots; the thread works on entry opened_ while busy_.
  // Each side moves its own count on without a lock (the thread opened_, the caller taken_); one
  // that must wait for the other sleeps on changed_ after saying so in its flag, and the other,
  // having moved its count on, wakes it only then. The flags and counts are sequentially
  // consistent, so a sleeper's last look and a waker's move can never both miss each other.
  std::atomic<std::size_t> opened_{0};
  std::atomic<std::size_t> taken_{0};
  std::atomic<bool> busy_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> threadWaits_{false};
  std::atomic<bool> callerWaits_{false};
  std::mutex mutex_;  // only for sleeping on changed_
  std::condition_variable changed_;

  // The batch's successful moves: their count, read by the thread before each statx, and the
  // latest of them, each a file or none for one it could not name.
  std::atomic<std::uint64_t> moves_{0};
  std::vector<std::optional<FileId>> recentMoves_;

  std::thread thread_;
};

}  // namespace velmora::posix
