/*
 * Presents a file held open elsewhere to exiv2 as a read-only BasicIo over a view: the file's
 * first window.Length bytes, then the window's Tail. Every read, getb and windowed mmap goes
 * through Copy, which takes the file's part with ReadAt while spending the budget and records any
 * failure in the shared ReadTrouble, then fills the rest from Tail. position_ and eof_ follow
 * reads and seeks within the view's size. mmap maps the whole file when the window is the whole
 * file, and otherwise copies the view into copy_; the destructor unmaps.
 */
#include "platform/exiv2/held_file_io.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/posix/base/system_error_text.h"

namespace velmora::exiv2 {

// The view's size is the window plus its tail: a Length of 1000 and a 12-byte Tail give 1012.
HeldFileIo::HeldFileIo(posix::HeldFileReader& file, FileWindow window, std::uint64_t fileSize,
                       std::uint64_t budget, const std::string& path, ReadTrouble& trouble)
    : file_(file),
      window_(window),
      fileSize_(fileSize),
      size_(window.Length + window.Tail.size()),
      budget_(budget),
      path_(path),
      trouble_(trouble) {}

HeldFileIo::~HeldFileIo() {
  munmap();
}

int HeldFileIo::open() {
  // Only rewinds: the reader is already open, so there is nothing to open.
  position_ = 0;
  eof_ = false;
  return 0;
}

int HeldFileIo::close() {
  return 0;
}

long HeldFileIo::write(const Exiv2::byte*, long) {
  return 0;
}

long HeldFileIo::write(Exiv2::BasicIo&) {
  return 0;
}

int HeldFileIo::putb(Exiv2::byte) {
  return EOF;
}

void HeldFileIo::transfer(Exiv2::BasicIo&) {
  // Only a writer of metadata transfers, and nothing is written here.
  throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "writing");
}

// File bytes are charged to budget_ before they are read, so a failed read still spends them.
// Example: Length 1000, position 990, count 20 takes 10 bytes from the file, then Tail[0, 10).
bool HeldFileIo::Copy(std::uint64_t position, Exiv2::byte* buffer, std::size_t count) {
  if (position < window_.Length) {
    const std::size_t fromFile = std::min<std::uint64_t>(count, window_.Length - position);
    // A request larger than what remains fails whole, with nothing copied.
    if (fromFile > budget_) {
      trouble_.OverBudget = true;
      return false;
    }
    budget_ -= fromFile;
    const std::int64_t got = file_.ReadAt(position, buffer, fromFile);
    if (got < 0) {
      trouble_.ReadError = file_.ReadError();
      return false;
    }
    if (static_cast<std::size_t>(got) < fromFile) {
      // Shorter than it was when its size was taken: read as a file cut there.
      trouble_.ReadError = EIO;
      return false;
    }
    buffer += fromFile;
    count -= fromFile;
    position += fromFile;
  }
  if (count > 0) {
    std::memcpy(buffer, window_.Tail.data() + (position - window_.Length), count);
  }
  return true;
}

long HeldFileIo::read(Exiv2::byte* buffer, long count) {
  if (count <= 0) {
    return 0;
  }
  const std::uint64_t available = size_ - position_;
  const std::size_t allowed = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), available);
  // A failed copy reports 0 bytes and sets eof, and position_ stays put. At size 100, position 90,
  // count 20 gives 10 bytes and sets eof.
  if (allowed > 0 && !Copy(position_, buffer, allowed)) {
    eof_ = true;
    return 0;
  }
  position_ += allowed;
  if (static_cast<std::uint64_t>(count) > available) {
    eof_ = true;
  }
  return static_cast<long>(allowed);
}

Exiv2::DataBuf HeldFileIo::read(long count) {
  // Allocated for what there is, not for what a broken length asks.
  const long allowed = static_cast<long>(
      std::min(static_cast<std::uint64_t>(std::max(count, 0L)), size_ - position_));
  Exiv2::DataBuf buffer(allowed);
  const long got = read(buffer.pData_, allowed);
  // Needed because the inner read was asked only for what remains, so it never saw the shortfall.
  if (count > allowed) {
    eof_ = true;
  }
  // Shrinks to what was read, which is 0 when the copy failed.
  buffer.size_ = got;
  return buffer;
}

int HeldFileIo::getb() {
  if (position_ >= size_) {
    eof_ = true;
    return EOF;
  }
  Exiv2::byte byte = 0;
  if (!Copy(position_, &byte, 1)) {
    eof_ = true;
    return EOF;
  }
  ++position_;
  return byte;
}

int HeldFileIo::seek(long offset, Position from) {
  const long base = from == beg   ? 0
                    : from == cur ? static_cast<long>(position_)
                                  : static_cast<long>(size_);
  long to = 0;
  // A target below zero or past a long's range fails and leaves eof as it was. Seeking to exactly
  // the size succeeds.
  if (__builtin_add_overflow(base, offset, &to) || to < 0) {
    return 1;
  }
  if (static_cast<std::uint64_t>(to) > size_) {
    eof_ = true;
    return 1;
  }
  position_ = static_cast<std::uint64_t>(to);
  eof_ = false;
  return 0;
}

Exiv2::byte* HeldFileIo::mmap(bool) {
  if (map_ != nullptr) {
    return static_cast<Exiv2::byte*>(map_);
  }
  const std::string_view head = file_.Head();
  // The view is the file itself only when it spans all of it and nothing is appended.
  const bool wholeFile = window_.Length == fileSize_ && window_.Tail.empty();
  // The file's head already holds every byte, so it is handed out as it is and is never unmapped.
  if (wholeFile && fileSize_ <= head.size()) {
    return reinterpret_cast<Exiv2::byte*>(const_cast<char*>(head.data()));
  }
  if (wholeFile) {
    // A map of the file, as exiv2's own file reader makes one: the TIFF readers touch only the
    // pages of the directories and the values they follow, however large the file.
    if (fileSize_ > std::numeric_limits<std::size_t>::max()) {
      throw Exiv2::Error(Exiv2::kerCallFailed, path_, posix::SystemErrorText(EFBIG), "mmap");
    }
    void* map = ::mmap(nullptr, static_cast<std::size_t>(fileSize_), PROT_READ, MAP_PRIVATE,
                       file_.Descriptor(), 0);
    if (map == MAP_FAILED) {
      throw Exiv2::Error(Exiv2::kerCallFailed, path_, posix::SystemErrorText(errno), "mmap");
    }
    map_ = map;
    mapLength_ = static_cast<std::size_t>(fileSize_);
    return static_cast<Exiv2::byte*>(map_);
  }
  // A window, which is no part of the file as it lies: read into a block of its own.
  copy_.resize(size_);
  // A spent budget or a failed read throws here, since a map cannot come back partial.
  if (!copy_.empty() && !Copy(0, reinterpret_cast<Exiv2::byte*>(copy_.data()), copy_.size())) {
    throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
  }
  return reinterpret_cast<Exiv2::byte*>(copy_.data());
}

int HeldFileIo::munmap() {
  if (map_ != nullptr) {
    ::munmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
  }
  return 0;
}

long HeldFileIo::tell() const {
  return static_cast<long>(position_);
}

std::size_t HeldFileIo::size() const {
  return static_cast<std::size_t>(size_);
}

bool HeldFileIo::isopen() const {
  return true;
}

// Reads ReadTrouble, so it stays 1 after any failure, whatever reads follow.
int HeldFileIo::error() const {
  return trouble_.ReadError != 0 || trouble_.OverBudget ? 1 : 0;
}

bool HeldFileIo::eof() const {
  return eof_;
}

std::string HeldFileIo::path() const {
  return path_;
}

}  // namespace velmora::exiv2
