#include "platform/posix/services/date_reader_pool.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/posix/services/cpu_relax.h"

namespace velmora::posix {

DateReaderPool::DateReaderPool(OpenerRing& ring, DatesAhead dates) : ring_(ring) {
  if (dates.Wanted == nullptr || !dates.MakeReader || dates.Threads == 0) {
    return;
  }
  threads_ = std::min(dates.Threads, ring.Count());
  wanted_ = dates.Wanted;
  callerReader_ = dates.CallerReader;
  makeReader_ = std::move(dates.MakeReader);
  // Reserved first: a thread started must never meet an allocation that fails.
  readers_.reserve(threads_);
}

DateReaderPool::~DateReaderPool() {
  Join();
}

void DateReaderPool::Start() {
  for (std::size_t index = 0; index < threads_; ++index) {
    try {
      readers_.emplace_back([this] {
        std::unique_ptr<DescriptorDateReader> reader;
        try {
          reader = makeReader_();
        } catch (...) {
          return;  // no reader to be had: the caller reads the dates in turn
        }
        if (reader) {
          ++readersRunning_;
          ReadDates(*reader);
          --readersRunning_;
        }
      });
    } catch (...) {
      // No more threads to be had (std::system_error), or no memory to start one
      // (std::bad_alloc), which must not leave the read-ahead half made with its thread running:
      // the ones started read for all.
      break;
    }
  }
}

void DateReaderPool::Published(bool wanted) {
  // A reader is woken only when there are more dates to read than readers awake to read them:
  // each wake-up costs both sides a system call, and an awake reader looks again before it
  // sleeps. Taken, the mutex tells that a reader is before its last look or asleep.
  const std::size_t toRead = wanted ? ++datesToReadCount_ : 0;
  const std::size_t asleep = readersWaiting_;
  const std::size_t running = readersRunning_;
  if (wanted && asleep > 0 && toRead > running - std::min(asleep, running)) {
    const std::lock_guard lock(mutex_);
    datesToRead_.notify_one();
  }
}

void DateReaderPool::NoMoreEntries() {
  const std::lock_guard lock(mutex_);
  datesToRead_.notify_all();
}

void DateReaderPool::Join() {
  NoMoreEntries();
  for (std::thread& reader : readers_) {
    if (reader.joinable()) {
      reader.join();
    }
  }
}

void DateReaderPool::WakeCaller() {
  if (callerWaits_) {
    // Taken, the mutex tells that the caller is either before its last look or asleep.
    const std::lock_guard lock(mutex_);
    dateRead_.notify_all();
  }
}

void DateReaderPool::Settle(AheadSlot& slot, std::size_t index) {
  std::uint64_t state = DateTag(index, kDateWanted);
  if (slot.Date.compare_exchange_strong(state, 0)) {
    --datesToReadCount_;  // not begun: the caller reads it in turn, if at all
    return;
  }
  if (state != DateTag(index, kDateReading)) {
    return;
  }
  const auto read = [&] { return slot.Date.load() != DateTag(index, kDateReading); };
  // Meanwhile the caller reads later dates itself: on few processors the reading threads have
  // more to do than they can, and the caller would otherwise wait idle.
  if (callerReader_ != nullptr) {
    for (std::size_t later = index + 1; !read() && later < ring_.Opened(); ++later) {
      ReadDateOf(later, *callerReader_);
    }
  }
  for (int spin = 0; spin < kSpinsBeforeSleep && !read(); ++spin) {
    CpuRelax();
  }
  if (!read()) {
    std::unique_lock lock(mutex_);
    callerWaits_ = true;
    dateRead_.wait(lock, read);
    callerWaits_ = false;
  }
}

bool DateReaderPool::ReadDateOf(std::size_t index, DescriptorDateReader& reader) {
  AheadSlot& slot = ring_.SlotOf(index);
  std::uint64_t wanted = DateTag(index, kDateWanted);
  if (slot.Date.load(std::memory_order_relaxed) != wanted ||
      !slot.Date.compare_exchange_strong(wanted, DateTag(index, kDateReading))) {
    return false;
  }
  --datesToReadCount_;
  // The slot stays as it is until the caller has settled its date, which waits for this.
  slot.Answer.reset();
  try {
    DateAhead answer;
    answer.Date = reader.TakenAtDescriptor(slot.File.Descriptor, slot.Path, answer.WhyNot);
    slot.Answer = std::move(answer);
  } catch (...) {
    // Out of memory, say: the caller reads the date in its turn, where the error has its say.
  }
  slot.Date.store(DateTag(index, kDateRead));
  return true;
}

void DateReaderPool::ReadDates(DescriptorDateReader& reader) {
  // Invariant: the entries before next are read, taken, or another reader's.
  std::size_t next = 0;
  while (!ring_.Stopping()) {
    const std::size_t opened = ring_.Opened();
    next = std::max<std::size_t>(next, ring_.Taken());
    bool readOne = false;
    for (; next < opened && !readOne; ++next) {
      readOne = ReadDateOf(next, reader);
    }
    if (readOne) {
      WakeCaller();
    } else if (!AwaitDatesAfter(opened)) {
      return;
    }
  }
}

bool DateReaderPool::AwaitDatesAfter(std::size_t opened) {
  // No spin: the readers keep ahead of the caller, so the time a wake-up takes is lost to no
  // one, where a spin would take the processor from the threads at work.
  const auto more = [&] { return ring_.Stopping() || ring_.Done() || ring_.Opened() > opened; };
  if (!more()) {
    ++readersWaiting_;
    std::unique_lock lock(mutex_);
    datesToRead_.wait(lock, more);
    --readersWaiting_;
  }
  // After the last entry, only what is still wanted is left to read.
  return !ring_.Stopping() && !(ring_.Done() && ring_.Opened() == opened);
}

}  // namespace velmora::posix
