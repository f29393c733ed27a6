#include "platform/posix/read/held_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

HeldFileReader::HeldFileReader(int descriptor) : descriptor_(descriptor) {}

void HeldFileReader::Reset(int descriptor) {
  descriptor_ = descriptor;
  headSize_ = 0;
  size_.reset();
  end_.reset();
  blockSize_ = 0;
  blockOffset_ = 0;
  bytesRead_ = 0;
  readError_ = 0;
}

bool HeldFileReader::ReadHead(std::string& whyNot) {
  if (!head_) {
    head_ = std::make_unique_for_overwrite<char[]>(kHeadBytes);
  }
  const std::int64_t got = ReadFromFile(0, head_.get(), kHeadBytes);
  if (got < 0) {
    whyNot = SystemErrorText(readError_);
    return false;
  }
  headSize_ = static_cast<std::size_t>(got);
  // A read that stops short has met the end: the file is no longer than its head.
  if (end_) {
    size_ = end_;
  }
  return true;
}

std::optional<std::uint64_t> HeldFileReader::Size(std::string& whyNot) {
  if (size_) {
    return size_;
  }
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0) {
    whyNot = SystemErrorText(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    whyNot = NotRegularFileText(info.st_mode);
    return std::nullopt;
  }
  // The head was read whole, so the file is at least as long as it.
  size_ = std::max<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), headSize_);
  return size_;
}

std::int64_t HeldFileReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  char* into = static_cast<char*>(buffer);
  std::size_t done = 0;
  // Invariant: bytes [offset, offset + done) are in buffer; the rest is still to read.
  while (done < count) {
    const std::uint64_t at = offset + done;
    const std::size_t wanted = count - done;
    if (at < headSize_) {
      const std::size_t take = std::min<std::uint64_t>(wanted, headSize_ - at);
      std::memcpy(into + done, head_.get() + at, take);
      done += take;
      continue;
    }
    if (end_ && at >= *end_) {
      break;  // past the end
    }
    if (at >= blockOffset_ && at < blockOffset_ + blockSize_) {
      const std::size_t take = std::min<std::uint64_t>(wanted, blockOffset_ + blockSize_ - at);
      std::memcpy(into + done, block_.get() + (at - blockOffset_), take);
      done += take;
      continue;
    }
    if (wanted >= kBlockBytes) {
      // A large read goes straight into the caller's buffer.
      const std::int64_t got = ReadFromFile(at, into + done, wanted);
      if (got < 0) {
        return -1;
      }
      done += static_cast<std::size_t>(got);
      break;  // short only at the end of the file
    }
    if (!block_) {
      block_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    }
    blockSize_ = 0;
    const std::int64_t got = ReadFromFile(at, block_.get(), kBlockBytes);
    if (got < 0) {
      return -1;
    }
    blockSize_ = static_cast<std::size_t>(got);
    blockOffset_ = at;
    if (blockSize_ == 0) {
      break;  // the end of the file
    }
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t HeldFileReader::ReadFromFile(std::uint64_t offset, char* buffer, std::size_t count) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return 0;  // past any file's end
  }
  while (true) {
    const ssize_t got = ::pread(descriptor_, buffer, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      readError_ = errno;
      return -1;
    }
    // A regular file reads short only at its end (POSIX), so a short read is not asked again:
    // that would cost every small file a second call, only to be told so.
    bytesRead_ += static_cast<std::uint64_t>(got);
    if (static_cast<std::size_t>(got) < count) {
      end_ = offset + static_cast<std::uint64_t>(got);
    }
    return got;
  }
}

}  // namespace velmora::posix
