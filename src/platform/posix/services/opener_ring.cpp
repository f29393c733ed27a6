#include "platform/posix/services/opener_ring.h"

#include <unistd.h>

#include <algorithm>

#include "platform/posix/base/c_path.h"
#include "platform/posix/services/cpu_relax.h"
#include "platform/posix/services/date_reader_pool.h"

namespace velmora::posix {

OpenerRing::OpenerRing(const BatchList& list, std::size_t depth)
    : list_(list),
      count_(list.Count()),
      slots_(std::max<std::size_t>(depth, 1)),
      recentMoves_(4 * slots_.size()) {}

OpenerRing::~OpenerRing() {
  RequestStop();
  JoinThread();
  CloseLeft();
}

void OpenerRing::Start(DateReaderPool* dates) {
  dates_ = dates;
  thread_ = std::thread([this] { Run(); });
}

void OpenerRing::RequestStop() {
  stopping_ = true;
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void OpenerRing::JoinThread() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void OpenerRing::CloseLeft() {
  for (std::size_t index = taken_; index < opened_; ++index) {
    Close(SlotOf(index));
  }
  taken_ = opened_.load();
}

void OpenerRing::WakeCaller() {
  if (callerWaits_) {
    // Taken, the mutex tells that the caller is either before its last look or asleep.
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
}

void OpenerRing::WakeThread() {
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
}

bool OpenerRing::AwaitTurn(std::size_t index) {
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

void OpenerRing::Run() {
  HeldFolder folder;
  for (std::size_t index = 0; index < count_ && AwaitTurn(index); ++index) {
    OpenEntry(index, folder);
    const bool dateWanted = SlotOf(index).Date.load() != 0;
    opened_ = index + 1;
    busy_ = false;
    WakeCaller();
    if (dates_ != nullptr) {
      dates_->Published(dateWanted);
    }
  }
  busy_ = false;
  done_ = true;
  {
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  if (dates_ != nullptr) {
    dates_->NoMoreEntries();
  }
}

void OpenerRing::OpenEntry(std::size_t index, HeldFolder& folder) {
  // The slot is the thread's alone until opened_ passes it.
  AheadSlot& slot = SlotOf(index);
  slot.Opened = false;
  slot.File.Date.reset();
  slot.Date.store(0, std::memory_order_relaxed);
  try {
    list_.AssignEntry(index, slot.Path);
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
  if (dates_ != nullptr && dates_->Wants(slot.Path)) {
    // Published to the readers by opened_, which passes the slot after this.
    slot.Date.store(DateTag(index, kDateWanted), std::memory_order_relaxed);
  }
}

bool OpenerRing::AwaitEntry(std::size_t taken) {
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

std::optional<LockedFile> OpenerRing::Take(const std::string& path) {
  std::size_t taken = taken_;
  while (true) {
    if (opened_ == taken && !AwaitEntry(taken)) {
      return std::nullopt;
    }
    // The slot is the caller's until taken_ passes it, once no reader is at its date.
    AheadSlot& slot = SlotOf(taken);
    // Without dates read ahead the slot's date is 0: no locked exchange is needed to see it.
    if (dates_ != nullptr) {
      dates_->Settle(slot, taken);
    }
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

bool OpenerRing::StillHolds(const AheadSlot& slot) const {
  const std::uint64_t moves = moves_.load(std::memory_order_relaxed);
  const std::uint64_t since = moves - slot.MovesBefore;
  const std::size_t size = recentMoves_.size();
  if (since > size) {
    return false;
  }
  const FileId id = FileId::Of(slot.File.Stamps);
  // The thread keeps some dozens of entries ahead, so a look goes back over as many moves: the
  // ring is stepped back by hand, with one division for the whole look rather than one a move.
  std::size_t at = static_cast<std::size_t>(moves % size);
  for (std::uint64_t back = 0; back < since; ++back) {
    at = (at == 0 ? size : at) - 1;
    const std::optional<FileId>& moved = recentMoves_[at];
    if (!moved || *moved == id) {
      return false;
    }
  }
  return true;
}

void OpenerRing::Moved(const std::optional<FileId>& id) {
  const std::uint64_t moves = moves_.load(std::memory_order_relaxed);
  recentMoves_[moves % recentMoves_.size()] = id;
  moves_.store(moves + 1, std::memory_order_release);
}

void OpenerRing::Pause() {
  paused_ = true;
  // The thread may be on a file it has not handed in yet: that one is finished first.
  std::unique_lock lock(mutex_);
  callerWaits_ = true;
  changed_.wait(lock, [&] { return !busy_; });
  callerWaits_ = false;
}

void OpenerRing::Resume() {
  paused_ = false;
  WakeThread();
}

bool OpenerRing::LetGo(const FileId& id) {
  bool any = false;
  for (std::size_t index = taken_; index < opened_; ++index) {
    AheadSlot& slot = SlotOf(index);
    if (slot.Opened && FileId::Of(slot.File.Stamps) == id) {
      if (dates_ != nullptr) {
        dates_->Settle(slot, index);
      }
      slot.Date.store(0, std::memory_order_relaxed);
      Close(slot);
      any = true;
    }
  }
  return any;
}

void OpenerRing::Close(AheadSlot& slot) {
  if (slot.Opened) {
    // Opened for reading only: a failed close loses nothing.
    ::close(slot.File.Descriptor);
  }
  slot.Opened = false;
}

}  // namespace velmora::posix
