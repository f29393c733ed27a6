#include "platform/posix/transfer/file_copy.h"

#include <fcntl.h>
#include <limits.h>  // NAME_MAX
#include <stdio.h>   // renameat2
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/path/name_hash.h"
#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/transfer/copy_data.h"

namespace velmora::posix {

namespace {

constexpr char kPartialSuffix[] = ".velmora-partial";
constexpr char kLongPartialPrefix[] = ".velmora-partial-";
constexpr std::size_t kHashDigits = 16;

constexpr char kChangedWhileCopied[] = "the file changed while it was copied";
constexpr char kCopyUnderWay[] = "another copy to this name is under way";
constexpr char kPartialTaken[] = "the partial copy was removed by another program";

// What the copy reads of the source, and compares after.
constexpr unsigned kSourceMask = STATX_BASIC_STATS;

// Errors by which the target's file system refuses an attribute it does not keep (an extended
// attribute of a namespace it lacks, or that needs a capability; mode bits vfat cannot hold):
// passed over, as GNU mv does.
bool CannotKeep(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES ||
         error == E2BIG || error == ERANGE || error == EINVAL;
}

CopyOutcome Refusal(std::string whyNot, bool targetExists = false) {
  CopyOutcome outcome;
  outcome.Result = MoveOutcome{false, std::move(whyNot), targetExists};
  return outcome;
}

CopyOutcome RefusedFor(int error) {
  return Refusal(SystemErrorText(error), error == EEXIST);
}

CopyOutcome Stop(int error) {
  CopyOutcome outcome = RefusedFor(error);
  outcome.StopBatch = true;
  return outcome;
}

// A failure on the target's side: the batch stops where the next files would fail the same.
CopyOutcome TargetFailed(int error) {
  return StopsBatch(error) ? Stop(error) : RefusedFor(error);
}

// Where the last name of a path begins: after its last slash.
const char* LastNameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// "." + last + suffix, or, where that is too long for a name, suffix + "-" and a hash of last.
std::string HiddenLastName(std::string_view last, std::string_view suffix) {
  if (1 + last.size() + suffix.size() <= NAME_MAX) {
    std::string name = ".";
    name += last;
    name += suffix;
    return name;
  }
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(NameHash(last)));
  return std::string(suffix) + "-" + digits;
}

bool SameFile(const struct statx& a, const struct statx& b) {
  return FileId::Of(a) == FileId::Of(b);
}

bool SameStamp(const struct statx_timestamp& a, const struct statx_timestamp& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int StatxOf(int descriptor, struct statx& file) {
  return ::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kSourceMask, &file) == 0
             ? 0
             : errno;
}

int StatxNamed(int folder, const char* name, struct statx& file) {
  return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kSourceMask, &file) == 0
             ? 0
             : errno;
}

// The linkat of an unnamed file by its /proc/self/fd link needs no capability (AT_EMPTY_PATH
// needs CAP_DAC_READ_SEARCH); where /proc is not mounted, every copy takes the partial name.
bool ProcNamesDescriptors() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// O_TMPFILE is refused so where the file system (or, for EISDIR, the kernel) has no unnamed
// files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL;
}

// Reads a variable-sized answer (an attribute list or value) into buffer, which grows when the
// answer does not fit: the length, or -1 with errno.
template <typename Call>
ssize_t ReadGrowing(std::vector<char>& buffer, Call call) {
  for (;;) {
    const ssize_t length = call(buffer.data(), buffer.size());
    if (length >= 0 || errno != ERANGE) {
      return length;
    }
    // It grew since the last question: ask its size again.
    const ssize_t needed = call(nullptr, 0);
    if (needed < 0) {
      return needed;
    }
    buffer.resize(std::max(buffer.size() * 2, static_cast<std::size_t>(needed)));
  }
}

// A step of the copy: nothing once done, else the refusal.
using StepFailure = std::optional<CopyOutcome>;

// Copies the extended attributes (desktop tags and ratings, ACLs, capabilities).
StepFailure CopyAttributes(int source, int copy) {
  std::vector<char> names(1024);
  const ssize_t listLength = ReadGrowing(
      names, [source](char* data, std::size_t size) { return ::flistxattr(source, data, size); });
  if (listLength < 0) {
    return errno == ENOTSUP ? StepFailure() : RefusedFor(errno);
  }
  std::vector<char> value(4096);
  for (const char* name = names.data(); name < names.data() + listLength;
       name += std::strlen(name) + 1) {
    const ssize_t valueLength = ReadGrowing(value, [source, name](char* data, std::size_t size) {
      return ::fgetxattr(source, name, data, size);
    });
    if (valueLength < 0) {
      if (errno == ENODATA || errno == ENOTSUP) {
        continue;  // gone since the list; the source's change stamp tells the copy
      }
      return RefusedFor(errno);
    }
    if (::fsetxattr(copy, name, value.data(), static_cast<std::size_t>(valueLength), 0) != 0 &&
        !CannotKeep(errno)) {
      return Stop(errno);
    }
  }
  return std::nullopt;
}

// Fills the new file copy with what source holds, as it stood in before; after a failure the
// copy is to be discarded.
StepFailure Fill(int source, int copy, const struct statx& before, CopyProgress* progress) {
  const DataCopy data = CopyData(source, copy, before, DataCall::CopyFileRange, progress);
  if (data.Error != 0) {
    return data.SourceFailed ? RefusedFor(data.Error) : Stop(data.Error);
  }
  // Before the attributes: a change of owner removes security.capability.
  bool ownerKept = true;
  if (::fchown(copy, before.stx_uid, before.stx_gid) != 0) {
    if (errno != EPERM && errno != EINVAL) {
      return TargetFailed(errno);
    }
    ownerKept = false;
  }
  if (StepFailure failure = CopyAttributes(source, copy)) {
    return failure;
  }
  // After the attributes, so that a copied ACL's mask agrees with the group bits. A set-id bit
  // on a file of another owner would hand the copy's owner the source owner's rights.
  mode_t mode = before.stx_mode & 07777;
  if (!ownerKept) {
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  if (::fchmod(copy, mode) != 0 && !CannotKeep(errno)) {
    return Stop(errno);
  }
  // Last: every write of data moves the last-write stamp.
  const struct timespec stamps[2] = {
      {static_cast<time_t>(before.stx_atime.tv_sec), static_cast<long>(before.stx_atime.tv_nsec)},
      {static_cast<time_t>(before.stx_mtime.tv_sec), static_cast<long>(before.stx_mtime.tv_nsec)}};
  if (::futimens(copy, stamps) != 0) {
    return Stop(errno);
  }
  return std::nullopt;
}

// Takes a partial name that a killed run left, when it is one: 0, or why it stays.
int RemoveStalePartialAt(int folder, const char* name) {
  struct statx named {};
  int error = StatxNamed(folder, name, named);
  if (error != 0) {
    return error == ENOENT ? 0 : error;
  }
  if (!S_ISREG(named.stx_mode)) {
    return EEXIST;  // a folder or a link of someone else's; opening a device could act on it
  }
  const UniqueDescriptor partial(
      ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (partial.Get() < 0) {
    error = errno;
    if (error == ENOENT) {
      return 0;
    }
    // A partial copy gets its source's mode last before its name, and the owner may be unable
    // to read a mode such as 0000: only a copy killed in that instant leaves one, so it is taken
    // for stale unchecked.
    if (error != EACCES) {
      return error;
    }
  } else {
    if (::flock(partial.Get(), LOCK_EX | LOCK_NB) != 0) {
      return errno == EWOULDBLOCK ? EBUSY : errno;
    }
    // Another run may have replaced it between the look and the lock.
    struct statx locked {};
    struct statx now {};
    if (StatxOf(partial.Get(), locked) != 0 || StatxNamed(folder, name, now) != 0 ||
        !SameFile(locked, now)) {
      return EBUSY;
    }
  }
  if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
    return errno;
  }
  return 0;
}

// Makes the partial file, after taking away a stale one: 0 and copy, or the errno.
int CreatePartial(int folder, const char* name, UniqueDescriptor& copy) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    copy.Reset(::openat(folder, name,
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (copy.Get() >= 0) {
      // The lock tells a run that finds this name that the copy is under way. Between the
      // create and the lock another run may take the file for stale and remove it; the name is
      // checked again before it is renamed.
      if (::flock(copy.Get(), LOCK_EX | LOCK_NB) != 0) {
        copy.Reset();
        return EBUSY;
      }
      return 0;
    }
    if (errno != EEXIST) {
      return errno;
    }
    const int error = RemoveStalePartialAt(folder, name);
    if (error != 0) {
      return error;
    }
  }
  return EBUSY;
}

// Names the unnamed copy target: link() refuses an existing name atomically.
StepFailure NameUnnamed(int copy, PathAt target) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", copy);
  if (::linkat(AT_FDCWD, link, target.Folder, target.Name, AT_SYMLINK_FOLLOW) == 0) {
    return std::nullopt;
  }
  return TargetFailed(errno);
}

// Whether the partial name still names this copy: a run that took it for stale in the instant
// between its create and its lock has removed it, and may have made its own since.
bool PartialIsOurs(int copy, int folder, const char* partial) {
  struct statx ours {};
  struct statx named {};
  return StatxOf(copy, ours) == 0 && StatxNamed(folder, partial, named) == 0 &&
         SameFile(ours, named);
}

// Renames the partial copy to target without replacing a file: RENAME_NOREPLACE, or where the
// file system does not know the flag, a hard link and the removal of the partial name.
StepFailure NamePartial(int copy, PathAt target, const char* partial) {
  if (!PartialIsOurs(copy, target.Folder, partial)) {
    return Refusal(kPartialTaken);
  }
  if (::renameat2(target.Folder, partial, target.Folder, target.Name, RENAME_NOREPLACE) == 0) {
    ::flock(copy, LOCK_UN);  // the copy is let go as the file it now is
    return std::nullopt;
  }
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    if (::linkat(target.Folder, partial, target.Folder, target.Name, 0) == 0) {
      // Should the partial name stay, it is one more name of the whole copy, which a later
      // clearing removes without loss.
      ::unlinkat(target.Folder, partial, 0);
      ::flock(copy, LOCK_UN);
      return std::nullopt;
    }
    error = errno;
  }
  ::unlinkat(target.Folder, partial, 0);
  return TargetFailed(error);
}

CopyOutcome CopyFrom(int source, PathAt target, bool unnamedAllowed,
                     CopyProgress* progress = nullptr) {
  struct statx before {};
  if (const int error = StatxOf(source, before); error != 0) {
    return RefusedFor(error);
  }
  if (!S_ISREG(before.stx_mode)) {
    return Refusal(NotRegularFileText(before.stx_mode));
  }
  if (*LastNameOf(target.Name) == '\0') {
    return RefusedFor(EISDIR);
  }
  // A name taken already is refused before a byte is written: a second import of a card finds
  // every name taken, and a full library would refuse the copy it never needed. The link into
  // place below still refuses a name that another program takes meanwhile.
  if (struct stat occupant{};
      ::fstatat(target.Folder, target.Name, &occupant, AT_SYMLINK_NOFOLLOW) == 0) {
    return RefusedFor(EEXIST);
  }

  UniqueDescriptor copy;
  std::string partial;  // empty while the copy is unnamed
  if (unnamedAllowed && ProcNamesDescriptors()) {
    const std::string folder = FolderOf(target.Name);
    copy.Reset(::openat(target.Folder, folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (copy.Get() < 0 && !NoUnnamedFiles(errno)) {
      return TargetFailed(errno);
    }
  }
  if (copy.Get() < 0) {
    partial = PartialNameFor(target.Name);
    if (const int error = CreatePartial(target.Folder, partial.c_str(), copy); error != 0) {
      return error == EBUSY ? Refusal(kCopyUnderWay, true) : TargetFailed(error);
    }
  }
  // An unnamed copy vanishes with its descriptor; a partial name is removed.
  const auto discard = [&](CopyOutcome refusal) {
    if (!partial.empty() && PartialIsOurs(copy.Get(), target.Folder, partial.c_str())) {
      ::unlinkat(target.Folder, partial.c_str(), 0);
    }
    return refusal;
  };

  if (StepFailure failure = Fill(source, copy.Get(), before, progress)) {
    return discard(std::move(*failure));
  }
  struct statx after {};
  if (const int error = StatxOf(source, after); error != 0) {
    return discard(RefusedFor(error));
  }
  const CopiedSource copied = CopiedSource::Of(before);
  if (!copied.Matches(after)) {
    return discard(Refusal(kChangedWhileCopied));
  }

  if (StepFailure failure = partial.empty() ? NameUnnamed(copy.Get(), target)
                                            : NamePartial(copy.Get(), target, partial.c_str())) {
    return std::move(*failure);
  }
  CopyOutcome outcome;
  outcome.Result.Moved = true;
  outcome.Source = copied;
  outcome.Copy = std::move(copy);
  return outcome;
}

}  // namespace

FileIdentity IdentityOfStamps(const struct statx& file) {
  return FileIdentity{file.stx_size, file.stx_mtime.tv_sec, file.stx_mtime.tv_nsec};
}

bool StopsBatch(int error) {
  return error == ENOSPC || error == EDQUOT || error == EIO || error == EROFS || error == EFBIG;
}

CopiedSource CopiedSource::Of(const struct statx& file) {
  return CopiedSource{FileId::Of(file), file.stx_size, file.stx_mtime, file.stx_ctime};
}

bool CopiedSource::Matches(const struct statx& file) const {
  return FileId::Of(file) == Id && file.stx_size == Size && SameStamp(file.stx_mtime, LastWrite) &&
         SameStamp(file.stx_ctime, Change);
}

CopyOutcome CopyNoReplace(PathAt source, PathAt target, CopyProgress* progress) {
  const UniqueDescriptor opened(
      ::openat(source.Folder, source.Name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (opened.Get() < 0) {
    return RefusedFor(errno);
  }
  return CopyFrom(opened.Get(), target, true, progress);
}

CopyOutcome CopyNoReplace(int source, PathAt target) {
  return CopyFrom(source, target, true);
}

CopyOutcome CopyNoReplaceByPartialName(int source, PathAt target) {
  return CopyFrom(source, target, false);
}

CopyOutcome CopyLinkNoReplace(PathAt source, PathAt target) {
  struct statx link {};
  if (const int error = StatxNamed(source.Folder, source.Name, link); error != 0) {
    return RefusedFor(error);
  }
  if (!S_ISLNK(link.stx_mode)) {
    return Refusal(kChangedWhileCopied);
  }
  // One byte more than the link holds tells a link that grew since the look.
  std::string text(static_cast<std::size_t>(link.stx_size) + 1, '\0');
  const ssize_t length = ::readlinkat(source.Folder, source.Name, text.data(), text.size());
  if (length < 0) {
    return RefusedFor(errno);
  }
  if (static_cast<std::uint64_t>(length) != link.stx_size) {
    return Refusal(kChangedWhileCopied);
  }
  text.resize(static_cast<std::size_t>(length));
  UniqueDescriptor folder(
      ::openat(target.Folder, FolderOf(target.Name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) {
    return TargetFailed(errno);
  }
  if (::symlinkat(text.c_str(), target.Folder, target.Name) != 0) {
    return TargetFailed(errno);
  }
  // A link has no mode of its own; its owner and stamps are kept where they can be: a user who
  // may not give a link away keeps it as their own, as the copy of a file does.
  [[maybe_unused]] const int owned =
      ::fchownat(target.Folder, target.Name, link.stx_uid, link.stx_gid, AT_SYMLINK_NOFOLLOW);
  const struct timespec stamps[2] = {
      {static_cast<time_t>(link.stx_atime.tv_sec), static_cast<long>(link.stx_atime.tv_nsec)},
      {static_cast<time_t>(link.stx_mtime.tv_sec), static_cast<long>(link.stx_mtime.tv_nsec)}};
  ::utimensat(target.Folder, target.Name, stamps, AT_SYMLINK_NOFOLLOW);
  CopyOutcome outcome;
  outcome.Result.Moved = true;
  outcome.Source = CopiedSource::Of(link);
  outcome.Copy = std::move(folder);
  return outcome;
}

std::string HiddenNameBeside(const char* path, std::string_view suffix) {
  const char* last = LastNameOf(path);
  return std::string(path, last) + HiddenLastName(last, suffix);
}

std::string PartialNameFor(const char* target) {
  return HiddenNameBeside(target, kPartialSuffix);
}

bool IsPartialName(std::string_view lastName) {
  constexpr std::string_view suffix = kPartialSuffix;
  constexpr std::string_view longPrefix = kLongPartialPrefix;
  if (lastName.size() == longPrefix.size() + kHashDigits &&
      lastName.substr(0, longPrefix.size()) == longPrefix) {
    return lastName.substr(longPrefix.size()).find_first_not_of("0123456789abcdef") ==
           std::string_view::npos;
  }
  return lastName.size() > 1 + suffix.size() && lastName.front() == '.' &&
         lastName.substr(lastName.size() - suffix.size()) == suffix;
}

int RemoveStalePartial(PathAt target) {
  if (*LastNameOf(target.Name) == '\0') {
    return 0;
  }
  return RemoveStalePartialAt(target.Folder, PartialNameFor(target.Name).c_str());
}

}  // namespace velmora::posix
