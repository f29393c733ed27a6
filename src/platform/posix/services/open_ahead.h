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
#include <utility>
#include <vector>

#include "core/ports/batch_list.h"
#include "core/ports/file_services.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/read/descriptor_date_reader.h"

namespace velmora::posix {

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

// What reads the dates of the entries ahead, beside the thread that opens them.
struct DatesAhead {
  const DatesWanted* Wanted = nullptr;  // the entries whose date is read
  DescriptorDateReaders MakeReader;     // one reader for each thread
  std::size_t Threads = 0;
  // The caller's own, with which it reads later dates while it waits for one under way; none
  // to wait idle.
  DescriptorDateReader* CallerReader = nullptr;
};

// Opens the files of a batch's next entries on a thread of its own, while the batch moves the
// ones before: the statx, open and flock of one file run beside the move of another, on another
// core. What the thread finds is only taken when it still holds: the next entry's path, a file
// opened and locked, and no move of the batch since its statx can have changed what that path
// names (no moved file was it, no move went by a path the batch had not opened). Anything else
// (a refusal, a file gone, a file the batch holds itself) is opened again by the caller, in
// turn, so every answer is the one a batch that opens each file in turn would give.
//
// With dates, threads of their own read the date taken of each entry that wants one, through
// the descriptor opened for it, as soon as the file is opened and locked; the caller takes the
// answer with the file, and only then: an entry whose file is opened again in turn has its date
// read again too. A date whose reading has not begun when its entry's turn comes is left to the
// caller, which reads it in turn, and one under way is waited for, the caller reading later
// dates meanwhile; so the batch's own thread reads what the readers have not come to, instead
// of waiting for them.
//
// The list is read by the threads until Stop, and must not change before.
class OpenAhead {
 public:
  // Starts the thread on entries [0, list.Count()); at most depth files are held open ahead.
  // dates.Threads threads read their dates where dates says so.
  OpenAhead(const BatchList& list, std::size_t depth, DatesAhead dates = {});
  ~OpenAhead();
  OpenAhead(const OpenAhead&) = delete;
  OpenAhead& operator=(const OpenAhead&) = delete;

  // The file opened ahead for the next entry, when that entry is path and what was found still
  // holds; the caller then owns the descriptor, and has the date with it where one was read.
  // Entries before it that the batch passed by without opening them are let go.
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

  // Ends the threads and closes every file opened that was not taken.
  void Stop();

  // The threads that read dates ahead.
  std::size_t DateThreads() const { return readers_.size(); }

 private:
  // Where an entry's date stands: the state in the low bits of Slot::Date, the entry's index + 1
  // above them, so that a reader late by a round of the ring cannot take the slot for another
  // entry. 0: no date to read (none wanted, nothing opened, or left to the caller).
  static constexpr std::uint64_t kDateWanted = 1;   // to be read
  static constexpr std::uint64_t kDateReading = 2;  // a reader is at it
  static constexpr std::uint64_t kDateRead = 3;     // done; Answer holds what it told
  static constexpr std::uint64_t DateTag(std::size_t index, std::uint64_t state) {
    return (static_cast<std::uint64_t>(index) + 1) << 2 | state;
  }

  struct Slot {
    std::string Path;
    bool Opened = false;
    LockedFile File;
    std::uint64_t MovesBefore = 0;  // the batch's moves when the statx was made
    std::atomic<std::uint64_t> Date{0};
    std::optional<DateAhead> Answer;  // none when the reader raised: then it is read in turn
  };

  void Run();
  // A reading thread: takes the entries opened whose date is wanted, one at a time.
  void ReadDates(DescriptorDateReader& reader);
  // Reads the date of entry index, opened, with reader, when it is wanted and no one has begun
  // it; false otherwise.
  bool ReadDateOf(std::size_t index, DescriptorDateReader& reader);
  // Waits until entries past the first opened are opened, or there will be none. False when
  // there is nothing more to read.
  bool AwaitDatesAfter(std::size_t opened);
  // Makes the slot of entry index the caller's: a date not begun is left to the caller, one under
  // way is waited for.
  void SettleDate(Slot& slot, std::size_t index);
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
  std::mutex mutex_;  // only for sleeping on changed_ and datesToRead_
  std::condition_variable changed_;
  // The reading threads, and those of them that sleep until more entries are opened; the
  // thread ahead wakes one when more dates are wanted than readers are awake, as the caller is
  // woken above.
  std::atomic<std::size_t> readersRunning_{0};  // started, with a reader, and not yet done
  std::atomic<std::size_t> readersWaiting_{0};
  std::atomic<std::size_t> datesToReadCount_{0};  // wanted, and taken by no one yet
  std::condition_variable datesToRead_;
  const DatesWanted* datesWanted_ = nullptr;
  DescriptorDateReaders makeReader_;  // called by each reading thread as it starts
  DescriptorDateReader* callerReader_ = nullptr;

  // The batch's successful moves: their count, read by the thread before each statx, and the
  // latest of them, each a file or none for one it could not name.
  std::atomic<std::uint64_t> moves_{0};
  std::vector<std::optional<FileId>> recentMoves_;

  std::thread thread_;
  std::vector<std::thread> readers_;
};

}  // namespace velmora::posix
