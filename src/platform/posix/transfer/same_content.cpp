#include "platform/posix/transfer/same_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/base/unique_descriptor.h"

namespace velmora::posix {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr unsigned kMask = STATX_TYPE | STATX_INO | STATX_SIZE;

std::optional<ContentMatch> Failed(std::string& whyNot, int error) {
  whyNot = SystemErrorText(error);
  return std::nullopt;
}

// The statx of a name or a descriptor, found a regular file: 0, -1 for another type, or errno.
int Look(int folder, const char* name, int flags, struct statx& file) {
  if (::statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, kMask, &file) != 0) {
    return errno;
  }
  return S_ISREG(file.stx_mode) ? 0 : -1;
}

std::optional<ContentMatch> LookFailed(std::string& whyNot, int look, const struct statx& file) {
  if (look == -1) {
    whyNot = NotRegularFileText(file.stx_mode);
    return std::nullopt;
  }
  return Failed(whyNot, look);
}

int OpenForReading(PathAt file) {
  return ::openat(file.Folder, file.Name,
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool ReadFully(int descriptor, char* buffer, std::size_t length, off_t offset, std::size_t& got) {
  got = 0;
  while (got < length) {
    const ssize_t n =
        ::pread(descriptor, buffer + got, length - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Compares two open files of size bytes each (as their statx said).
std::optional<ContentMatch> Compare(int a, int b, std::uint64_t size, std::string& whyNot) {
  if (size == 0) {
    return ContentMatch::Same;
  }
  ::posix_fadvise(a, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(b, 0, 0, POSIX_FADV_SEQUENTIAL);
  const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
  const auto left = std::make_unique<char[]>(chunk);
  const auto right = std::make_unique<char[]>(chunk);
  for (off_t offset = 0;;) {
    std::size_t gotLeft = 0;
    std::size_t gotRight = 0;
    if (!ReadFully(a, left.get(), chunk, offset, gotLeft) ||
        !ReadFully(b, right.get(), chunk, offset, gotRight)) {
      return Failed(whyNot, errno);
    }
    // A file that grew or shrank since its statx ends earlier than the other.
    if (gotLeft != gotRight || std::memcmp(left.get(), right.get(), gotLeft) != 0) {
      return ContentMatch::Different;
    }
    if (gotLeft < chunk) {
      return ContentMatch::Same;
    }
    offset += static_cast<off_t>(gotLeft);
  }
}

// Opens a file that was looked at by name and reads its statx again from the descriptor: the
// name may have been given to another file since the look. False with whyNot on a failure.
bool OpenLooked(PathAt file, UniqueDescriptor& opened, struct statx& held, std::string& whyNot) {
  opened.Reset(OpenForReading(file));
  if (opened.Get() < 0) {
    Failed(whyNot, errno);
    return false;
  }
  if (const int look = Look(opened.Get(), "", AT_EMPTY_PATH, held); look != 0) {
    LookFailed(whyNot, look, held);
    return false;
  }
  return true;
}

// What the two statx already tell: one file, or different sizes.
std::optional<ContentMatch> FromLooks(const struct statx& a, const struct statx& b) {
  if (FileId::Of(a) == FileId::Of(b)) {
    return ContentMatch::OneFile;
  }
  if (a.stx_size != b.stx_size) {
    return ContentMatch::Different;
  }
  return std::nullopt;
}

// a is open with its statx in heldA; b has been looked at by name and found of a's size.
std::optional<ContentMatch> AgainstName(int a, const struct statx& heldA, PathAt b,
                                        std::string& whyNot) {
  UniqueDescriptor opened;
  struct statx heldB {};
  if (!OpenLooked(b, opened, heldB, whyNot)) {
    return std::nullopt;
  }
  if (auto known = FromLooks(heldA, heldB)) {
    return known;
  }
  return Compare(a, opened.Get(), heldA.stx_size, whyNot);
}

}  // namespace

std::optional<ContentMatch> SameContent(PathAt a, PathAt b, std::string& whyNot) {
  struct statx lookA {};
  struct statx lookB {};
  if (const int look = Look(a.Folder, a.Name, AT_SYMLINK_NOFOLLOW, lookA); look != 0) {
    return LookFailed(whyNot, look, lookA);
  }
  if (const int look = Look(b.Folder, b.Name, AT_SYMLINK_NOFOLLOW, lookB); look != 0) {
    return LookFailed(whyNot, look, lookB);
  }
  if (auto known = FromLooks(lookA, lookB)) {
    return known;
  }
  UniqueDescriptor opened;
  struct statx heldA {};
  if (!OpenLooked(a, opened, heldA, whyNot)) {
    return std::nullopt;
  }
  return AgainstName(opened.Get(), heldA, b, whyNot);
}

std::optional<ContentMatch> SameContent(int a, PathAt b, std::string& whyNot) {
  struct statx heldA {};
  struct statx lookB {};
  if (const int look = Look(a, "", AT_EMPTY_PATH, heldA); look != 0) {
    return LookFailed(whyNot, look, heldA);
  }
  if (const int look = Look(b.Folder, b.Name, AT_SYMLINK_NOFOLLOW, lookB); look != 0) {
    return LookFailed(whyNot, look, lookB);
  }
  if (auto known = FromLooks(heldA, lookB)) {
    return known;
  }
  return AgainstName(a, heldA, b, whyNot);
}

}  // namespace velmora::posix
