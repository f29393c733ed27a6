#include "platform/posix/open_ahead.h"

#include <unistd.h>

#include <algorithm>

#include "platform/posix/c_path.h"

namespace velmora::posix {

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
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
  for (; taken_ < opened_; ++taken_) {
    Close(slots_[taken_ % slots_.size()]);
  }
}

void OpenAhead::Run() {
  HeldFolder folder;
  const std::size_t depth = slots_.size();
  for (std::size_t index = 0; index < count_; ++index) {
    {
      std::unique_lock lock(mutex_);
      const auto mayGoOn = [&] { return stopping_ || (!paused_ && index - taken_ < depth); };
      if (!mayGoOn()) {
        threadWaits_ = true;
        changed_.wait(lock, mayGoOn);
        threadWaits_ = false;
      }
      if (stopping_) {
        break;
      }
      busy_ = true;
    }
    OpenEntry(index, folder);
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      opened_ = index + 1;
      busy_ = false;
      wake = callerWaits_;
    }
    if (wake) {
      changed_.notify_all();
    }
  }
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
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

std::optional<LockedFile> OpenAhead::Take(const std::string& path) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (opened_ == taken_) {
      if (done_) {
        return std::nullopt;
      }
      callerWaits_ = true;
      changed_.wait(lock, [&] { return opened_ > taken_ || done_; });
      callerWaits_ = false;
      if (opened_ == taken_) {
        return std::nullopt;
      }
    }
    Slot& slot = slots_[taken_ % slots_.size()];
    ++taken_;
    // The thread, held up by a full ring, goes on once half of it is free: one wake-up for many
    // entries, not one each.
    if (threadWaits_ && opened_ - taken_ <= slots_.size() / 2) {
      changed_.notify_all();
    }
    if (slot.Path != path) {
      Close(slot);
      continue;
    }
    if (!slot.Opened) {
      return std::nullopt;
    }
    if (!StillHolds(slot)) {
      Close(slot);
      return std::nullopt;
    }
    slot.Opened = false;
    return slot.File;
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
  std::unique_lock lock(mutex_);
  // The thread may be on a file it has not handed in yet: that one is finished first.
  paused_ = true;
  callerWaits_ = true;
  changed_.wait(lock, [&] { return !busy_; });
  callerWaits_ = false;
}

void OpenAhead::Resume() {
  {
    const std::lock_guard lock(mutex_);
    paused_ = false;
  }
  changed_.notify_all();
}

bool OpenAhead::LetGo(const FileId& id) {
  const std::lock_guard lock(mutex_);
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
    slot.Opened = false;
  }
}

}  // namespace velmora::posix
