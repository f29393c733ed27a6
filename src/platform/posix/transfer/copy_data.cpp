#include "platform/posix/transfer/copy_data.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora::posix {

namespace {

// The kernel cuts every call at about 2 GiB (MAX_RW_COUNT); asking for a whole gigabyte lets a
// reflink clone a file of up to that size in one call.
constexpr std::size_t kCallLength = std::size_t{1} << 30;
// Where the bytes are told as they go: a slow disk (some 30 MB/s) takes half a second for this.
constexpr std::size_t kToldCallLength = std::size_t{16} << 20;
// Only the last fallback copies through memory of ours: large enough for few calls, small
// enough to be cheap beside the file.
constexpr std::size_t kBufferLength = std::size_t{1} << 20;

// Errors by which copy_file_range or sendfile refuse this pair of files rather than fail a write:
// EXDEV between file systems of different types (kernels from 5.19), EINVAL, ENOSYS and
// EOPNOTSUPP where a file system or the kernel has no such copy, EBADF for a source opened
// without read access, EPERM and ETXTBSY for files the call may not touch in place (pread and
// pwrite say why in the system's words, if they are refused too). EIO cannot be placed on either
// file; pread and pwrite tell which one failed, so the batch stops only for the target's.
bool RefusesThisPair(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == ENOTSUP || error == EBADF || error == EPERM || error == ETXTBSY || error == EIO;
}

DataCall After(DataCall call) {
  return call == DataCall::CopyFileRange ? DataCall::SendFile : DataCall::ReadWrite;
}

// Copies ranges of the source to the same offsets of the target with the current call, moving
// to the next call when one is refused. The range in hand is always copied up to offset.
class Copier {
 public:
  Copier(int source, int target, const struct statx& known, DataCall first, CopyProgress* progress)
      : source_(source),
        target_(target),
        size_(static_cast<off_t>(known.stx_size)),
        result_{0, false, first},
        progress_(progress),
        callLength_(progress != nullptr ? kToldCallLength : kCallLength) {}

  // Copies [start, end), or less where the source ends sooner. False on an error, which the
  // result holds.
  bool Range(off_t start, off_t end) {
    off_t offset = start;
    bool progressed = false;  // the current call has copied bytes of this range
    bool positioned = false;  // the target's file offset is at offset, as sendfile needs
    while (offset < end) {
      const std::size_t length =
          static_cast<std::size_t>(std::min(end - offset, static_cast<off_t>(callLength_)));
      ssize_t copied = 0;
      switch (result_.Used) {
        case DataCall::CopyFileRange: {
          loff_t from = offset;
          loff_t to = offset;
          copied = ::copy_file_range(source_, &from, target_, &to, length, 0);
          break;
        }
        case DataCall::SendFile: {
          if (!positioned) {
            if (::lseek(target_, offset, SEEK_SET) < 0) {
              return Fail(errno, false);
            }
            positioned = true;
          }
          off_t from = offset;
          copied = ::sendfile(target_, source_, &from, length);
          break;
        }
        case DataCall::ReadWrite:
          copied = ReadThenWrite(offset, length);
          break;
      }
      if (copied > 0) {
        offset += copied;
        progressed = true;
        Tell(static_cast<std::uint64_t>(copied));
        continue;
      }
      if (copied == 0) {
        // The source's end, or a call that answers "nothing" where it cannot copy (a
        // cross-file-system copy_file_range of kernels 5.3 to 5.18 did so for some files): when
        // the call has copied nothing of a range the statx says holds bytes, the next is tried.
        if (!progressed && offset < size_ && result_.Used != DataCall::ReadWrite) {
          result_.Used = After(result_.Used);
          positioned = false;
          continue;
        }
        return true;
      }
      const int error = errno;
      if (error == EINTR) {
        continue;
      }
      if (result_.Used != DataCall::ReadWrite && RefusesThisPair(error)) {
        result_.Used = After(result_.Used);
        progressed = false;
        positioned = false;
        continue;
      }
      return Fail(error, readFailed_);
    }
    return true;
  }

  // Copies the data ranges of a sparse source, then gives the target the source's size so that
  // a hole at the end stays one. False when the file system cannot tell its holes: the caller
  // copies the file whole.
  bool DataRanges() {
    off_t offset = 0;
    while (offset < size_) {
      const off_t data = ::lseek(source_, offset, SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) {
          break;  // no data past offset
        }
        if (offset == 0) {
          return false;
        }
        Fail(errno, true);
        return true;
      }
      if (data >= size_) {
        break;
      }
      const off_t hole = ::lseek(source_, data, SEEK_HOLE);
      if (hole < 0) {
        Fail(errno, true);
        return true;
      }
      Tell(static_cast<std::uint64_t>(data - offset));
      if (!Range(data, std::min(hole, size_))) {
        return true;
      }
      offset = hole;
    }
    if (offset < size_ && ::ftruncate(target_, size_) != 0) {
      Fail(errno, false);
      return true;
    }
    Tell(static_cast<std::uint64_t>(std::max<off_t>(size_ - offset, 0)));
    return true;
  }

  const DataCopy& Result() const { return result_; }

 private:
  void Tell(std::uint64_t bytes) const {
    if (progress_ != nullptr && bytes > 0) {
      progress_->Copied(bytes);
    }
  }

  bool Fail(int error, bool onSource) {
    result_.Error = error;
    result_.SourceFailed = onSource;
    return false;
  }

  // One buffer's worth at offset: the bytes copied, 0 at the source's end, -1 with errno (and
  // readFailed_ telling which side) on an error.
  ssize_t ReadThenWrite(off_t offset, std::size_t length) {
    if (!buffer_) {
      buffer_ = std::make_unique<char[]>(kBufferLength);
    }
    length = std::min(length, kBufferLength);
    ssize_t got = 0;
    do {
      got = ::pread(source_, buffer_.get(), length, offset);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      readFailed_ = got < 0;
      return got;
    }
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(got)) {
      const ssize_t put =
          ::pwrite(target_, buffer_.get() + written, static_cast<std::size_t>(got) - written,
                   offset + static_cast<off_t>(written));
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put <= 0) {
        readFailed_ = false;
        if (put == 0) {
          errno = EIO;  // a write that takes nothing would loop for ever
        }
        return -1;
      }
      written += static_cast<std::size_t>(put);
    }
    return got;
  }

  int source_;
  int target_;
  off_t size_;
  DataCopy result_;
  bool readFailed_ = false;
  std::unique_ptr<char[]> buffer_;
  CopyProgress* const progress_;
  const std::size_t callLength_;
};

}  // namespace

DataCopy CopyData(int source, int target, const struct statx& known, DataCall first,
                  CopyProgress* progress) {
  Copier copier(source, target, known, first, progress);
  // stx_blocks counts 512-byte units whatever the file system's block. The walk moves the
  // source's file offset, which no caller reads: every call here names its offsets. The copy
  // stops at the size known: a source that grew meanwhile is told by the statx after, so no call
  // is spent to meet its end.
  const bool holes = known.stx_blocks * 512 < known.stx_size;
  if (!holes || !copier.DataRanges()) {
    copier.Range(0, static_cast<off_t>(known.stx_size));
  }
  return copier.Result();
}

}  // namespace velmora::posix
