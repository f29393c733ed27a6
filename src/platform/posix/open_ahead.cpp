#include "platform/posix/open_ahead.h"

#include <unistd.h>

#include <algorithm>

#include "platform/posix/c_path.h"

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

OpenAhead::OpenAhead(const BatchList& list, std::size_t depth)
    : list_(list),
      count_(list.Count()),
      slots_(std::max<std::size_t>(depth, 1)),
      recentMoves_(4 * slots_.size()) {
  thread_ = std::thread([this] { Run(); });
}

OpenAhead::~OpenAhead() {
  Stop();
}

void OpenAhead::Stop() {
  stopping_ = true;
  WakeThread();
  if (thread_.joinable()) {
    thread_.join();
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
    opened_ = index + 1;
    busy_ = false;
    WakeCaller();
  }
  busy_ = false;
  done_ = true;
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void OpenAhead::OpenEntry(std::size_t index, HeldFolder& folder) {
  // The slot is the thread's alone until opened_ passes it.
  Slot& slot = slots_[index % slots_.size()];
  slot.Opened = false;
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
    // The slot is the caller's until taken_ passes it.
    Slot& slot = slots_[taken % slots_.size()];
    const bool entry = slot.Path == path;
    std::optional<LockedFile> found;
    if (entry && slot.Opened && StillHolds(slot)) {
      found = slot.File;
      slot.Opened = false;
    }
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
      Close(slot);
      any = true;
    }
  }
  return any;
}

void OpenAhead::Close(Slot& slot) {
  if (slot.Opened) {
    // Opened for reading only: a failed close loses nothing.
    ::close(slot.File.Descriptor);
  }
  slot.Opened = false;
}

}  // namespace velmora::posix
