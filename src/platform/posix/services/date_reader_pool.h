#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/file_opening.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/services/opener_ring.h"

namespace velmora::posix {

// What reads the dates of the entries ahead, beside the thread that opens them.
struct DatesAhead {
  const DatesWanted* Wanted = nullptr;  // the entries whose date is read
  DescriptorDateReaders MakeReader;     // one reader for each thread
  std::size_t Threads = 0;
  // The caller's own, with which it reads later dates while it waits for one under way; none
  // to wait idle.
  DescriptorDateReader* CallerReader = nullptr;
};

// The threads that read the dates taken of the entries a ring has opened, through the
// descriptors opened for them, each with a reader of its own.
//
// Its invariant: a slot's date is read by whoever moves its Date from kDateWanted to kDateReading
// (one reader, or the caller with its own reader), and by no one else; the caller, at the
// entry's turn, either takes kDateWanted back to 0 (the date is left to it, in turn) or waits for
// kDateRead, reading later dates itself meanwhile. So a date is read once at most, always through
// a descriptor that stays open until the caller has settled it. Readers sleep on datesToRead_
// when they find nothing to read; the ring wakes one only when more dates are wanted than
// readers are awake, as each wake-up costs both sides a system call.
class DateReaderPool {
 public:
  // The readers of dates for ring, none unless dates names the entries, a way to make readers
  // and at least one thread.
  DateReaderPool(OpenerRing& ring, DatesAhead dates);
  ~DateReaderPool();
  DateReaderPool(const DateReaderPool&) = delete;
  DateReaderPool& operator=(const DateReaderPool&) = delete;

  // Whether any date is read ahead: otherwise the ring tags no slot.
  bool Active() const { return wanted_ != nullptr; }
  // Starts the threads, as many as it can (a system out of threads starts fewer, or none, and
  // the caller reads the rest in turn).
  void Start();
  std::size_t Threads() const { return readers_.size(); }

  // The ring's side: whether the entry at path wants its date, and, once the ring has opened
  // one more entry, that it did (wanted: its slot is tagged kDateWanted).
  bool Wants(const std::string& path) const { return wanted_->WantsDate(path); }
  void Published(bool wanted);
  // The ring has opened its last entry, or stops.
  void NoMoreEntries();

  // The caller's side: makes the slot of entry index its own, a date not begun left to it, one
  // under way waited for.
  void Settle(AheadSlot& slot, std::size_t index);

  // Wakes every reader, for a ring that stops, and waits until each has ended: a reader at a
  // date finishes it first.
  void Join();

 private:
  // A reading thread: takes the entries opened whose date is wanted, one at a time.
  void ReadDates(DescriptorDateReader& reader);
  // Reads the date of entry index, opened, with reader, when it is wanted and no one has begun
  // it; false otherwise.
  bool ReadDateOf(std::size_t index, DescriptorDateReader& reader);
  // Waits until entries past the first opened are opened, or there will be none. False when
  // there is nothing more to read.
  bool AwaitDatesAfter(std::size_t opened);
  void WakeCaller();

  OpenerRing& ring_;
  const DatesWanted* wanted_ = nullptr;
  DescriptorDateReaders makeReader_;  // called by each reading thread as it starts
  DescriptorDateReader* callerReader_ = nullptr;
  std::size_t threads_ = 0;

  std::atomic<std::size_t> readersRunning_{0};  // started, with a reader, and not yet done
  std::atomic<std::size_t> readersWaiting_{0};
  std::atomic<std::size_t> datesToReadCount_{0};  // wanted, and taken by no one yet
  std::atomic<bool> callerWaits_{false};
  std::mutex mutex_;                     // only for sleeping on datesToRead_ and dateRead_
  std::condition_variable datesToRead_;  // readers, for more entries opened
  std::condition_variable dateRead_;     // the caller, for a date under way

  std::vector<std::thread> readers_;
};

}  // namespace velmora::posix
