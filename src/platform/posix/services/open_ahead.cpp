#include "platform/posix/services/open_ahead.h"

#include <unistd.h>

#include <algorithm>

#include "platform/posix/base/c_path.h"

namespace velmora::posix {

namespace {

constexpr int kSpinsBeforeSleep = 256;

// Tells the processor that this is a spin, so its sibling thread on the core goes ahead.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

OpenAhead::OpenAhead(const BatchList& list, std::size_t depth, DatesAhead dates)
    : list_(list),
      count_(list.Count()),
      slots_(std::max<std::size_t>(depth, 1)),
      recentMoves_(4 * slots_.size()) {
  std::size_t readers = 0;
  if (dates.Wanted != nullptr && dates.MakeReader && dates.Threads > 0) {
    readers = std::min(dates.Threads, count_);
    datesWanted_ = dates.Wanted;
    callerReader_ = dates.CallerReader;
    makeReader_ = std::move(dates.MakeReader);
    // Reserved first: a thread started must never meet an allocation that fails.
    readers_.reserve(readers);
  }
  thread_ = std::thread([this] { Run(); });
  if (datesWanted_ == nullptr) {
    return;
  }
  for (std::size_t index = 0; index < readers; ++index) {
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
      // (std::bad_alloc), which must not leave the constructor with the thread ahead running:
      // the ones started read for all.
      break;
    }
  }
}

OpenAhead::~OpenAhead() {
  Stop();
}

void OpenAhead::Stop() {
  stopping_ = true;
  {
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
    datesToRead_.notify_all();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  // A reader at a date finishes it first: its descriptor stays open until then.
  for (std::thread& reader : readers_) {
    if (reader.joinable()) {
      reader.join();
    }
  }
  for (std::size_t index = taken_; index < opened_; ++index) {
    Close(slots_[index % slots_.size()]);
  }
  taken_ = opened_.load();
}

void OpenAhead::WakeCaller() {
  if (callerWaits_) {
    // Taken, the mutex tells that the caller is either before its last look or asleep.
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
}

void OpenAhead::WakeThread() {
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
}

bool OpenAhead::AwaitTurn(std::size_t index) {
  const std::size_t depth = slots_.size();
  const auto mayGoOn = [&] { return stopping_ || (!paused_ && index - taken_ < depth); };
  while (true) {
    if (stopping_) {
      return false;
    }
    busy_ = true;
    if (!paused_ && index - taken_ < depth) {
      return true;
    }
    busy_ = false;
    WakeCaller();  // a Pause may wait for the thread to be idle
    std::unique_lock lock(mutex_);
    threadWaits_ = true;
    changed_.wait(lock, mayGoOn);
    threadWaits_ = false;
  }
}

void OpenAhead::Run() {
  HeldFolder folder;
  for (std::size_t index = 0; index < count_ && AwaitTurn(index); ++index) {
    OpenEntry(index, folder);
    const bool dateWanted = slots_[index % slots_.size()].Date.load() != 0;
    opened_ = index + 1;
    busy_ = false;
    WakeCaller();
    // A reader is woken only when there are more dates to read than readers awake to read
    // them: each wake-up costs both sides a system call, and an awake reader looks again
    // before it sleeps. Taken, the mutex tells that a reader is before its last look or asleep.
    const std::size_t toRead = dateWanted ? ++datesToReadCount_ : 0;
    const std::size_t asleep = readersWaiting_;
    const std::size_t running = readersRunning_;
    if (dateWanted && asleep > 0 && toRead > running - std::min(asleep, running)) {
      const std::lock_guard lock(mutex_);
      datesToRead_.notify_one();
    }
  }
  busy_ = false;
  done_ = true;
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
  datesToRead_.notify_all();
}

void OpenAhead::OpenEntry(std::size_t index, HeldFolder& folder) {
  // The slot is the thread's alone until opened_ passes it.
  Slot& slot = slots_[index % slots_.size()];
  slot.Opened = false;
  slot.File.Date.reset();
  slot.Date.store(0, std::memory_order_relaxed);
  try {
    slot.Path = list_.Entry(index);
  } catch (...) {
    // Out of memory: the entry is opened in turn, where the error has its say.
    slot.Path.clear();
    return;
  }
  if (!IsCPath(slot.Path)) {
    return;
  }
  // Read before the statx: a move counted later may have come before it, and is then checked
  // needlessly, never missed.
  slot.MovesBefore = moves_.load(std::memory_order_acquire);
  PathAt file{};
  int error = 0;
  if (!folder.Find(slot.Path, file, error) || StatxStamps(file, slot.File.Stamps) != 0 ||
      !S_ISREG(slot.File.Stamps.stx_mode)) {
    return;
  }
  const int descriptor = OpenForLock(file);
  if (descriptor < 0) {
    return;
  }
  if (!LockExclusive(descriptor)) {
    ::close(descriptor);
    return;
  }
  slot.File.Descriptor = descriptor;
  slot.Opened = true;
  if (datesWanted_ != nullptr && datesWanted_->WantsDate(slot.Path)) {
    // Published to the readers by opened_, which passes the slot after this.
    slot.Date.store(DateTag(index, kDateWanted), std::memory_order_relaxed);
  }
}

bool OpenAhead::AwaitEntry(std::size_t taken) {
  // The thread is mostly a few microseconds from its next file: a short spin finds it there
  // without the two system calls of a sleep and a wake-up.
  for (int spin = 0; spin < kSpinsBeforeSleep && opened_ == taken && !done_; ++spin) {
    CpuRelax();
  }
  if (opened_ == taken && !done_) {
    std::unique_lock lock(mutex_);
    callerWaits_ = true;
    changed_.wait(lock, [&] { return opened_ > taken || done_; });
    callerWaits_ = false;
  }
  // done_ comes after the last entry's opened_, so an entry seen with it is there.
  return opened_ > taken;
}

std::optional<LockedFile> OpenAhead::Take(const std::string& path) {
  std::size_t taken = taken_;
  while (true) {
    if (opened_ == taken && !AwaitEntry(taken)) {
      return std::nullopt;
    }
    // The slot is the caller's until taken_ passes it, once no reader is at its date.
    Slot& slot = slots_[taken % slots_.size()];
    SettleDate(slot, taken);
    const bool entry = slot.Path == path;
    std::optional<LockedFile> found;
    if (entry && slot.Opened && StillHolds(slot)) {
      found = std::move(slot.File);
      if (slot.Date.load(std::memory_order_relaxed) == DateTag(taken, kDateRead)) {
        found->Date = std::move(slot.Answer);
      }
      slot.Opened = false;
    }
    slot.Date.store(0, std::memory_order_relaxed);
    Close(slot);
    taken_ = ++taken;
    // The thread, held up by a full ring, goes on once half of it is free: one wake-up for many
    // entries, not one each.
    if (threadWaits_ && opened_ - taken <= slots_.size() / 2) {
      WakeThread();
    }
    if (entry) {
      return found;
    }
  }
}

bool OpenAhead::StillHolds(const Slot& slot) const {
  const std::uint64_t moves = moves_.load(std::memory_order_relaxed);
  const std::uint64_t since = moves - slot.MovesBefore;
  if (since > recentMoves_.size()) {
    return false;
  }
  const FileId id = FileId::Of(slot.File.Stamps);
  for (std::uint64_t back = 1; back <= since; ++back) {
    const std::optional<FileId>& moved = recentMoves_[(moves - back) % recentMoves_.size()];
    if (!moved || *moved == id) {
      return false;
    }
  }
  return true;
}

void OpenAhead::Moved(const std::optional<FileId>& id) {
  const std::uint64_t moves = moves_.load(std::memory_order_relaxed);
  recentMoves_[moves % recentMoves_.size()] = id;
  moves_.store(moves + 1, std::memory_order_release);
}

void OpenAhead::Pause() {
  paused_ = true;
  // The thread may be on a file it has not handed in yet: that one is finished first.
  std::unique_lock lock(mutex_);
  callerWaits_ = true;
  changed_.wait(lock, [&] { return !busy_; });
  callerWaits_ = false;
}

void OpenAhead::Resume() {
  paused_ = false;
  WakeThread();
}

bool OpenAhead::LetGo(const FileId& id) {
  bool any = false;
  for (std::size_t index = taken_; index < opened_; ++index) {
    Slot& slot = slots_[index % slots_.size()];
    if (slot.Opened && FileId::Of(slot.File.Stamps) == id) {
      SettleDate(slot, index);
      slot.Date.store(0, std::memory_order_relaxed);
      Close(slot);
      any = true;
    }
  }
  return any;
}

void OpenAhead::SettleDate(Slot& slot, std::size_t index) {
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
    for (std::size_t later = index + 1; !read() && later < opened_; ++later) {
      ReadDateOf(later, *callerReader_);
    }
  }
  for (int spin = 0; spin < kSpinsBeforeSleep && !read(); ++spin) {
    CpuRelax();
  }
  if (!read()) {
    std::unique_lock lock(mutex_);
    callerWaits_ = true;
    changed_.wait(lock, read);
    callerWaits_ = false;
  }
}

bool OpenAhead::ReadDateOf(std::size_t index, DescriptorDateReader& reader) {
  Slot& slot = slots_[index % slots_.size()];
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

void OpenAhead::ReadDates(DescriptorDateReader& reader) {
  // Invariant: the entries before next are read, taken, or another reader's.
  std::size_t next = 0;
  while (!stopping_) {
    const std::size_t opened = opened_;
    next = std::max<std::size_t>(next, taken_);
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

bool OpenAhead::AwaitDatesAfter(std::size_t opened) {
  // No spin: the readers keep ahead of the caller, so the time a wake-up takes is lost to no
  // one, where a spin would take the processor from the threads at work.
  const auto more = [&] { return stopping_ || done_ || opened_ > opened; };
  if (!more()) {
    ++readersWaiting_;
    std::unique_lock lock(mutex_);
    datesToRead_.wait(lock, more);
    --readersWaiting_;
  }
  // After the last entry, only what is still wanted is left to read.
  return !stopping_ && !(done_ && opened_ == opened);
}

void OpenAhead::Close(Slot& slot) {
  if (slot.Opened) {
    // Opened for reading only: a failed close loses nothing.
    ::close(slot.File.Descriptor);
  }
  slot.Opened = false;
}

}  // namespace velmora::posix
