#include "platform/posix/mapped_journal_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/journal/journal_reader.h"
#include "platform/posix/system_error_text.h"

namespace velmora::posix {

namespace {

constexpr off_t kReservingByte = 0;
constexpr off_t kWritingByte = 1;
constexpr char kPadding = '\n';
// A prune elsewhere can replace the file while this run waits; more than a few in a row would
// mean something keeps replacing it.
constexpr int kMostReopens = 8;

bool SetLock(int descriptor, short type, off_t byte, int command) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (::fcntl(descriptor, command, &lock) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string CurrentFolder() {
  char* folder = ::getcwd(nullptr, 0);
  if (folder == nullptr) {
    return {};
  }
  std::string text(folder);
  std::free(folder);
  return text;
}

std::string FreshRunId() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    // No entropy to be had: the clock and the process id still tell runs apart.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    value = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
            static_cast<std::uint64_t>(now.tv_nsec);
    value ^= static_cast<std::uint64_t>(::getpid()) << 40;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(16, '0');
  for (std::size_t digit = 0; digit < id.size(); ++digit) {
    id[digit] = kHex[(value >> (60 - 4 * digit)) & 0xFU];
  }
  return id;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  char text[32] = {};
  if (::gmtime_r(&now, &fields) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields) == 0) {
    return "unknown";
  }
  return text;
}

// Cuts the journal back to size. Where the system refuses, what stays beyond is padding or an
// unused reservation, which every reader passes over: the caller goes on either way.
bool TruncateTo(int descriptor, std::uint64_t size) {
  return ::ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

std::size_t PageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

// A run's chunks, one mapped at a time. The write position stays inside the mapped chunk.
class MappedJournalRegion final : public JournalRegion {
 public:
  MappedJournalRegion(MappedJournalFile& file, std::string continuation)
      : file_(file), continuation_(std::move(continuation)), nextChunk_(file.limits_.FirstChunk) {}

  ~MappedJournalRegion() override {
    std::string ignored;
    const bool locked = file_.LockReserving(ignored);
    struct stat info {};
    // The unused tail of a chunk that is still the last of the file goes back, so a journal of
    // runs one after another holds no padding. Nothing is lost if it stays: it is padding.
    if (locked && chunk_ != nullptr && ::fstat(file_.descriptor_, &info) == 0 &&
        static_cast<std::uint64_t>(info.st_size) == chunkStart_ + capacity_) {
      TruncateTo(file_.descriptor_, chunkStart_ + used_);
    }
    Unmap();
    if (locked) {
      file_.UnlockReserving();
    }
    SetLock(file_.descriptor_, F_UNLCK, kWritingByte, F_OFD_SETLK);
  }
  MappedJournalRegion(const MappedJournalRegion&) = delete;
  MappedJournalRegion& operator=(const MappedJournalRegion&) = delete;

  // With byte 0 held: a fresh chunk at the end of the file for at least bytes.
  bool ReserveLocked(std::size_t bytes, std::string& whyNot) {
    const std::size_t page = PageSize();
    const std::size_t wanted = (std::max(nextChunk_, bytes) + page - 1) / page * page;
    nextChunk_ = std::min(nextChunk_ * 2, std::max(file_.limits_.LargestChunk, nextChunk_));
    struct stat info {};
    if (::fstat(file_.descriptor_, &info) != 0) {
      whyNot = SystemErrorText(errno);
      return false;
    }
    // A full chunk that is still the last of the file is cut to what it holds, so the next one
    // follows without padding between them.
    if (chunk_ != nullptr && static_cast<std::uint64_t>(info.st_size) == chunkStart_ + capacity_ &&
        TruncateTo(file_.descriptor_, chunkStart_ + used_)) {
      info.st_size = static_cast<off_t>(chunkStart_ + used_);
    }
    const auto start = static_cast<std::uint64_t>(info.st_size);
    const int error =
        ::posix_fallocate(file_.descriptor_, static_cast<off_t>(start), static_cast<off_t>(wanted));
    if (error != 0) {
      whyNot = SystemErrorText(error);
      // Blocks taken before the refusal go back; the size may have grown part of the way.
      TruncateTo(file_.descriptor_, start);
      return false;
    }
    // A map starts at a page boundary; the chunk starts where the file ended, on that page.
    const std::uint64_t mapStart = start / page * page;
    const auto lead = static_cast<std::size_t>(start - mapStart);
    void* map = ::mmap(nullptr, lead + wanted, PROT_READ | PROT_WRITE, MAP_SHARED,
                       file_.descriptor_, static_cast<off_t>(mapStart));
    if (map == MAP_FAILED) {
      whyNot = SystemErrorText(errno);
      TruncateTo(file_.descriptor_, start);
      return false;
    }
    // The pages are made writable in one call. Mapped in by MAP_POPULATE, a shared map's pages
    // would still be read-only, so that the first write to each traps for the file system to
    // mark it dirty: a trap every forty records or so, a few per cent of a batch. A kernel before
    // 5.14 refuses the call, and the padding below faults the pages in one by one.
    ::madvise(map, lead + wanted, MADV_POPULATE_WRITE);
    Unmap();
    map_ = map;
    mapLength_ = lead + wanted;
    chunk_ = static_cast<char*>(map) + lead;
    chunkStart_ = start;
    capacity_ = wanted;
    used_ = 0;
    // Newlines read as empty lines, where the zeros of a fresh chunk would make the file binary.
    std::memset(chunk_, kPadding, capacity_);
    return true;
  }

  // With byte 0 held, or before the region is handed out: copies record into the chunk.
  void Put(std::string_view record) {
    last_ = used_;
    std::memcpy(chunk_ + used_, record.data(), record.size());
    used_ += record.size();
  }

  bool Append(std::string_view record, std::string& whyNot) override {
    if (used_ + record.size() > capacity_) {
      if (!file_.LockReserving(whyNot)) {
        return false;
      }
      const bool reserved = ReserveLocked(continuation_.size() + record.size(), whyNot);
      file_.UnlockReserving();
      if (!reserved) {
        return false;
      }
      Put(continuation_);
    }
    Put(record);
    return true;
  }

  void PatchLast(std::size_t offset, char byte) override { chunk_[last_ + offset] = byte; }

  void DropLast() override {
    std::memset(chunk_ + last_, kPadding, used_ - last_);
    used_ = last_;
  }

 private:
  void Unmap() {
    if (map_ != nullptr) {
      ::munmap(map_, mapLength_);
      map_ = nullptr;
      chunk_ = nullptr;
    }
  }

  MappedJournalFile& file_;
  std::string continuation_;
  std::size_t nextChunk_;
  void* map_ = nullptr;
  std::size_t mapLength_ = 0;
  char* chunk_ = nullptr;         // the chunk's first byte, inside the map
  std::uint64_t chunkStart_ = 0;  // its offset in the file
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::size_t last_ = 0;  // where the last record begins
};

MappedJournalFile::MappedJournalFile(std::string path, JournalLimits limits)
    : path_(std::move(path)), limits_(limits), folder_(CurrentFolder()) {}

MappedJournalFile::~MappedJournalFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

bool MappedJournalFile::OpenForWriting(std::string& whyNot) {
  if (descriptor_ >= 0) {
    return true;
  }
  descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (descriptor_ < 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  return true;
}

RunHeader MappedJournalFile::NewRun(std::string_view kind) {
  return RunHeader{FreshRunId(), std::string(kind), UtcNow(), std::to_string(::getpid()), folder_};
}

void MappedJournalFile::AbsolutePath(const std::string& path, std::string& absolute) const {
  absolute.clear();
  if (!path.empty() && path.front() != '/' && !folder_.empty()) {
    absolute += folder_;
    if (absolute.back() != '/') {
      absolute += '/';
    }
  }
  absolute += path;
}

bool MappedJournalFile::LockReserving(std::string& whyNot) {
  if (!SetLock(descriptor_, F_WRLCK, kReservingByte, F_OFD_SETLKW)) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  return true;
}

void MappedJournalFile::UnlockReserving() {
  SetLock(descriptor_, F_UNLCK, kReservingByte, F_OFD_SETLK);
}

bool MappedJournalFile::SettleFile(std::string& whyNot) {
  bool pruned = false;
  for (int reopen = 0; reopen < kMostReopens; ++reopen) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor_, &opened) != 0) {
      whyNot = SystemErrorText(errno);
      return false;
    }
    const bool current = ::stat(path_.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                         named.st_ino == opened.st_ino;
    if (current && (pruned || static_cast<std::uint64_t>(opened.st_size) <= limits_.PruneFrom ||
                    !SetLock(descriptor_, F_WRLCK, kWritingByte, F_OFD_SETLK))) {
      return true;
    }
    if (current) {
      // This run alone writes, and the file is due: prune it, then take the new file as any
      // other run would.
      if (!Prune(whyNot)) {
        SetLock(descriptor_, F_UNLCK, kWritingByte, F_OFD_SETLK);
        return true;  // the journal stays whole, only larger
      }
      pruned = true;
    }
    // Closing drops this descriptor's locks on the old file; the new one is locked afresh.
    ::close(descriptor_);
    descriptor_ = -1;
    if (!OpenForWriting(whyNot) || !LockReserving(whyNot)) {
      return false;
    }
  }
  whyNot = "the journal file keeps being replaced";
  return false;
}

bool MappedJournalFile::Prune(std::string& whyNot) {
  // No other run writes while a prune runs (it holds both bytes alone), so the file is read
  // through a map of its own: tens of megabytes that a read would copy once more.
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor_, 0);
  std::string read;  // where the system gives no map, the file is read as --undo reads it
  std::string_view text;
  if (map != MAP_FAILED) {
    ::madvise(map, size, MADV_SEQUENTIAL);
    text = std::string_view(static_cast<const char*>(map), size);
  } else if (ReadAll(read, whyNot)) {
    text = read;
  } else {
    return false;
  }
  const std::string kept = EncodeNewestRuns(ReadJournal(text), limits_.PruneTo);
  if (map != MAP_FAILED) {
    ::munmap(map, size);
  }
  std::string temporary = path_ + ".XXXXXX";
  const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < kept.size()) {
    const ssize_t step = ::write(out, kept.data() + written, kept.size() - written);
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step <= 0) {
      whyNot = SystemErrorText(step < 0 ? errno : ENOSPC);
      ::close(out);
      ::unlink(temporary.c_str());
      return false;
    }
    written += static_cast<std::size_t>(step);
  }
  // The old journal is replaced only by a whole new one.
  if (::fsync(out) != 0 || ::close(out) != 0 || ::rename(temporary.c_str(), path_.c_str()) != 0) {
    whyNot = SystemErrorText(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<JournalRegion> MappedJournalFile::OpenRegion(std::string_view firstRecord,
                                                             std::string continuation,
                                                             std::string& whyNot) {
  if (!OpenForWriting(whyNot) || !LockReserving(whyNot)) {
    return nullptr;
  }
  if (!SettleFile(whyNot)) {
    if (descriptor_ >= 0) {
      UnlockReserving();
    }
    return nullptr;
  }
  // Shared with every other run that writes; converts the lock a prune took, if any.
  if (!SetLock(descriptor_, F_RDLCK, kWritingByte, F_OFD_SETLK)) {
    whyNot = SystemErrorText(errno);
    UnlockReserving();
    return nullptr;
  }
  auto region = std::make_unique<MappedJournalRegion>(*this, std::move(continuation));
  if (!region->ReserveLocked(firstRecord.size(), whyNot)) {
    UnlockReserving();
    SetLock(descriptor_, F_UNLCK, kWritingByte, F_OFD_SETLK);
    return nullptr;
  }
  region->Put(firstRecord);
  UnlockReserving();
  return region;
}

bool MappedJournalFile::ReadAll(std::string& text, std::string& whyNot) {
  text.clear();
  const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) {
    if (errno == ENOENT) {
      return true;
    }
    whyNot = SystemErrorText(errno);
    return false;
  }
  // Read straight into text, grown to the file's size at once: a journal due for pruning holds
  // tens of megabytes, which growing piece by piece would copy over and over. The file may
  // still grow or shrink meanwhile (another run writes); the read goes on to its end.
  struct stat info {};
  std::size_t size = 0;
  if (::fstat(in, &info) == 0 && info.st_size > 0) {
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
  }
  while (true) {
    if (size == text.size()) {
      text.resize(std::max(size * 2, std::size_t{1} << 16));
    }
    const ssize_t got = ::read(in, text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      whyNot = SystemErrorText(errno);
      ::close(in);
      text.clear();
      return false;
    }
    if (got == 0) {
      break;
    }
    size += static_cast<std::size_t>(got);
  }
  ::close(in);
  text.resize(size);
  return true;
}

}  // namespace velmora::posix
