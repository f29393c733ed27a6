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

#include "core/ports/batch_list.h"
#include "core/ports/opened_file.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/regular_file_calls.h"

namespace velmora::posix {

class DateReaderPool;

// A date taken as its reader told it, read ahead of its entry's turn.
struct DateAhead {
  std::optional<LocalStampFields> Date;
  std::string WhyNot;
};

// A regular file opened and locked, with the statx that found it regular.
struct LockedFile {
  int Descriptor = -1;
  struct statx Stamps {};
  std::optional<DateAhead> Date;  // when it was read ahead
};

// Where an entry's date stands in its slot (AheadSlot::Date): the state in the low bits, the
// entry's index + 1 above them, so that a reader late by a round of the ring cannot take the slot
// for another entry. 0: no date to read (none wanted, nothing opened, or left to the caller).
inline constexpr std::uint64_t kDateWanted = 1;   // to be read
inline constexpr std::uint64_t kDateReading = 2;  // a reader is at it
inline constexpr std::uint64_t kDateRead = 3;     // done; Answer holds what it told
constexpr std::uint64_t DateTag(std::size_t index, std::uint64_t state) {
  return (static_cast<std::uint64_t>(index) + 1) << 2 | state;
}

// One entry's place in the ring.
struct AheadSlot {
  std::string Path;
  bool Opened = false;
  LockedFile File;
  std::uint64_t MovesBefore = 0;  // the batch's moves when the statx was made
  std::atomic<std::uint64_t> Date{0};
  std::optional<DateAhead> Answer;  // none when the reader raised: then it is read in turn
};

// The ring of the batch's next entries, opened on a thread of its own (the thread ahead) and
// taken by the batch (the caller) in its turn.
//
// Its invariant: entries [taken_, opened_) wait in their slots, entry i in slots_[i % size];
// the thread works on entry opened_ while busy_, and no more than the ring's size wait. A slot
// below opened_ is the caller's, one at or above it the thread's; each side moves its own count
// on without a lock. A side that must wait for the other sleeps on changed_ after saying so in
// its flag (threadWaits_, callerWaits_), and the other, having moved its count on, wakes it only
// then: the flags and counts are sequentially consistent, so a sleeper's last look and a waker's
// move can never both miss each other.
class OpenerRing {
 public:
  // The ring for entries [0, list.Count()); at most depth files are held open ahead.
  OpenerRing(const BatchList& list, std::size_t depth);
  ~OpenerRing();
  OpenerRing(const OpenerRing&) = delete;
  OpenerRing& operator=(const OpenerRing&) = delete;

  // Starts the thread ahead; dates, when given, reads the dates of the entries it opens.
  void Start(DateReaderPool* dates);

  // The caller's side (see OpenAhead).
  std::optional<LockedFile> Take(const std::string& path);
  void Moved(const std::optional<FileId>& id);
  void Pause();
  void Resume();
  bool LetGo(const FileId& id);

  // Stopping, in three steps around the readers': the thread is told, then joined, then every
  // file opened that was not taken is closed.
  void RequestStop();
  void JoinThread();
  void CloseLeft();

  // What the readers look at.
  AheadSlot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }
  std::size_t Opened() const { return opened_; }
  std::size_t Taken() const { return taken_; }
  bool Done() const { return done_; }
  bool Stopping() const { return stopping_; }
  std::size_t Count() const { return count_; }

 private:
  void Run();
  // Waits until entry index may be opened: room in the ring, no pause. False once stopping.
  bool AwaitTurn(std::size_t index);
  // Waits until the thread has handed in entry taken. False when it never will: it is done.
  bool AwaitEntry(std::size_t taken);
  void OpenEntry(std::size_t index, HeldFolder& folder);
  // Wakes the other side if it sleeps.
  void WakeCaller();
  void WakeThread();
  bool StillHolds(const AheadSlot& slot) const;
  static void Close(AheadSlot& slot);

  const BatchList& list_;
  const std::size_t count_;
  std::vector<AheadSlot> slots_;
  DateReaderPool* dates_ = nullptr;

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
  // latest of them, each a file or none for one it could not name. Only the caller writes them.
  std::atomic<std::uint64_t> moves_{0};
  std::vector<std::optional<FileId>> recentMoves_;

  std::thread thread_;
};

}  // namespace velmora::posix
