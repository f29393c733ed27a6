#include "platform/posix/journal/mapped_journal_file.h"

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
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

namespace {

constexpr off_t kReservingByte = 0;
constexpr off_t kWritingByte = 1;
// A run's own lock: this byte of its R line (the first digit of its id), held while the run
// writes. It lies in the run's first chunk, which no other run's lock covers, and past bytes 0
// and 1 even where that chunk begins the file.
constexpr std::size_t kRunLockInLine = 2;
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

const char* KindOfFile(mode_t mode) {
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return S_ISDIR(mode) ? "a folder" : "of another kind";
}

// Opens path as the journal, or -1 with error (the open's errno, 0 for a file of another kind)
// and whyNot. Only a regular file can be grown, mapped and locked as the journal is: a device
// would be read forever (/dev/zero) and a FIFO would block, so anything else is refused before a
// byte is read or written. O_NONBLOCK keeps the open of a FIFO from waiting for a writer; to a
// regular file's reads and writes it means nothing.
int OpenJournalFile(const std::string& path, int flags, int& error, std::string& whyNot) {
  const int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (descriptor < 0) {
    error = errno;
    whyNot = SystemErrorText(error);
    return -1;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    error = errno;
    whyNot = SystemErrorText(error);
  } else if (!S_ISREG(info.st_mode)) {
    error = 0;
    whyNot = std::string("not a regular file (") + KindOfFile(info.st_mode) + ")";
  } else {
    return descriptor;
  }
  ::close(descriptor);
  return -1;
}

// The whole file from its first byte, read straight into text, grown to the file's size at once:
// a journal due for pruning holds tens of megabytes, which growing piece by piece would copy over
// and over. The file may still grow or shrink meanwhile (another run writes); the read goes on
// to its end.
bool ReadWhole(int descriptor, std::string& text, std::string& whyNot) {
  text.clear();
  struct stat info {};
  std::size_t size = 0;
  if (::fstat(descriptor, &info) == 0 && info.st_size > 0) {
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
  }
  while (true) {
    if (size == text.size()) {
      text.resize(std::max(size * 2, std::size_t{1} << 16));
    }
    const ssize_t got =
        ::pread(descriptor, text.data() + size, text.size() - size, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      whyNot = SystemErrorText(errno);
      text.clear();
      return false;
    }
    if (got == 0) {
      break;
    }
    size += static_cast<std::size_t>(got);
  }
  text.resize(size);
  return true;
}

}  // namespace

// A run's chunks, one mapped at a time. The write position stays inside the mapped chunk, and
// the map inside the file: a chunk is unmapped before it is cut, so no write can land past the
// end of the file (where it would raise SIGBUS).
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
    if (locked && ::fstat(file_.descriptor_, &info) == 0) {
      LetChunkGo(static_cast<std::uint64_t>(info.st_size));
    }
    Unmap();
    if (locked) {
      file_.UnlockReserving();
    }
    if (runLock_ >= 0) {
      SetLock(file_.descriptor_, F_UNLCK, runLock_, F_OFD_SETLK);
    }
    SetLock(file_.descriptor_, F_UNLCK, kWritingByte, F_OFD_SETLK);
  }
  MappedJournalRegion(const MappedJournalRegion&) = delete;
  MappedJournalRegion& operator=(const MappedJournalRegion&) = delete;

  // With byte 0 held: a fresh chunk at the end of the file for at least bytes. The chunk before
  // takes no more records: it is let go first, whatever follows.
  bool ReserveLocked(std::size_t bytes, std::string& whyNot) {
    const std::size_t page = PageSize();
    const std::size_t wanted = (std::max(nextChunk_, bytes) + page - 1) / page * page;
    nextChunk_ = std::min(nextChunk_ * 2, std::max(file_.limits_.LargestChunk, nextChunk_));
    struct stat info {};
    if (::fstat(file_.descriptor_, &info) != 0) {
      whyNot = SystemErrorText(errno);
      Unmap();
      return false;
    }
    const std::uint64_t start = LetChunkGo(static_cast<std::uint64_t>(info.st_size));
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

  // With byte 0 held, before the region is handed out: takes the run's own lock on the byte of
  // its R line, before the line is there to be read, so that whoever reads it sees it held.
  bool LockRun(std::string& whyNot) {
    const auto byte = static_cast<off_t>(chunkStart_ + kRunLockInLine);
    if (!SetLock(file_.descriptor_, F_WRLCK, byte, F_OFD_SETLK)) {
      whyNot = SystemErrorText(errno);
      return false;
    }
    runLock_ = byte;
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

  void PatchLast(std::size_t offset, char byte) override {
    if (chunk_ != nullptr) {
      chunk_[last_ + offset] = byte;
    }
  }

  void DropLast() override {
    if (chunk_ != nullptr) {
      std::memset(chunk_ + last_, kPadding, used_ - last_);
      used_ = last_;
    }
  }

  // Padding in place of every record: the chunk is cut back to nothing as the region ends, when
  // it is still the last of the file.
  void DropAll() override {
    if (chunk_ != nullptr) {
      std::memset(chunk_, kPadding, used_);
      used_ = 0;
      last_ = 0;
    }
  }

 private:
  // With byte 0 held: the chunk is unmapped, then cut to what it holds if it is still the last of
  // the file, whose size is size. The file's size after.
  std::uint64_t LetChunkGo(std::uint64_t size) {
    if (map_ == nullptr) {
      return size;
    }
    const std::uint64_t end = chunkStart_ + capacity_;
    const std::uint64_t held = chunkStart_ + used_;
    Unmap();
    return size == end && TruncateTo(file_.descriptor_, held) ? held : size;
  }

  void Unmap() {
    if (map_ != nullptr) {
      ::munmap(map_, mapLength_);
    }
    map_ = nullptr;
    mapLength_ = 0;
    chunk_ = nullptr;
    capacity_ = 0;
    used_ = 0;
    last_ = 0;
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
  off_t runLock_ = -1;    // the byte of the run's own lock, once held
};

MappedJournalFile::MappedJournalFile(std::string path, JournalLimits limits)
    : path_(std::move(path)), limits_(limits), folder_(CurrentFolder()) {}

MappedJournalFile::~MappedJournalFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
  if (reader_ >= 0) {
    ::close(reader_);
  }
}

bool MappedJournalFile::OpenForWriting(std::string& whyNot) {
  if (descriptor_ >= 0) {
    return true;
  }
  int error = 0;
  descriptor_ = OpenJournalFile(path_, O_RDWR | O_CREAT, error, whyNot);
  return descriptor_ >= 0;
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
  // Unmapped however the reading ends, an exception of the reader's (memory) included.
  struct ReadMap {
    void* Start;
    std::size_t Length;
    ~ReadMap() {
      if (Start != MAP_FAILED) {
        ::munmap(Start, Length);
      }
    }
  };
  std::string kept;
  {
    const ReadMap map{::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor_, 0), size};
    std::string read;  // where the system gives no map, the file is read as --undo reads it
    std::string_view text;
    if (map.Start != MAP_FAILED) {
      ::madvise(map.Start, size, MADV_SEQUENTIAL);
      text = std::string_view(static_cast<const char*>(map.Start), size);
    } else if (ReadWhole(descriptor_, read, whyNot)) {
      text = read;
    } else {
      return false;
    }
    kept = EncodeNewestRuns(ReadJournal(text), limits_.PruneTo);
  }
  // A journal reached through a symbolic link is pruned where it lies: a new file renamed over
  // the link would take the link's place and leave the file it led to as it was.
  char* const real = ::realpath(path_.c_str(), nullptr);
  if (real == nullptr) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  const std::string target(real);
  std::free(real);
  std::string temporary = target + ".XXXXXX";
  const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  // The new journal keeps the old one's mode (mkostemp gives 0600, which is the journal's own).
  ::fchmod(out, info.st_mode & 07777);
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
  if (::fsync(out) != 0 || ::close(out) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    whyNot = SystemErrorText(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<JournalRegion> MappedJournalFile::OpenRegion(std::string_view firstRecord,
                                                             std::string continuation,
                                                             std::size_t room,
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
  if (!region->ReserveLocked(firstRecord.size() + room, whyNot) || !region->LockRun(whyNot)) {
    // The region gives back what it took, byte 0 among it.
    region.reset();
    return nullptr;
  }
  region->Put(firstRecord);
  UnlockReserving();
  return region;
}

bool MappedJournalFile::ReadAll(std::string& text, std::string& whyNot) {
  text.clear();
  if (reader_ >= 0) {
    ::close(reader_);
  }
  int error = 0;
  reader_ = OpenJournalFile(path_, O_RDONLY, error, whyNot);
  if (reader_ < 0) {
    if (error == ENOENT) {
      whyNot.clear();
      return true;
    }
    return false;
  }
  return ReadWhole(reader_, text, whyNot);
}

bool MappedJournalFile::IsWriting(std::size_t offset) {
  if (reader_ < 0) {
    return false;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset + kRunLockInLine);
  lock.l_len = 1;
  // A file system that cannot tell says no: the undo goes on, as it did before runs held locks.
  return ::fcntl(reader_, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace velmora::posix
