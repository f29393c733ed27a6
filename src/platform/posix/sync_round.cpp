#include "platform/posix/sync_round.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix/system_error_text.h"

namespace velmora::posix {

namespace {

constexpr char kChangedSinceCopied[] = "the file changed since it was copied";
constexpr char kNothingCopied[] = "the file was not copied";

}  // namespace

SyncRound::SyncRound(Limits limits) : limits_(limits) {}

void SyncRound::Keep(UniqueDescriptor copy, std::uint64_t size) {
  ++files_;
  bytes_ += size;
  struct statx file {};
  if (::statx(copy.Get(), "", AT_EMPTY_PATH, STATX_INO, &file) == 0) {
    for (const Device& device : devices_) {
      if (device.Major == file.stx_dev_major && device.Minor == file.stx_dev_minor) {
        return;  // its file system is synced through the first copy there
      }
    }
  }
  // A copy whose device cannot be read is synced on its own.
  devices_.push_back(Device{file.stx_dev_major, file.stx_dev_minor, std::move(copy)});
}

void SyncRound::AddCopy(CopyOutcome&& copy) {
  if (copy.Result.Moved && copy.Copy.Get() >= 0) {
    Keep(std::move(copy.Copy), copy.Source.Size);
  }
}

bool SyncRound::HoldFolder(int descriptor, std::size_t& index, std::string& whyNot) {
  struct statx folder {};
  if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_INO, &folder) != 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  const FileId id = FileId::Of(folder);
  // A batch's moves come folder by folder: the last folder held is the likeliest.
  for (std::size_t i = folders_.size(); i-- > 0;) {
    if (folders_[i].Id == id) {
      index = i;
      return true;
    }
  }
  // A duplicate of the batch's own folder descriptor stays valid when the batch lets go of it;
  // the working folder is held by a descriptor of its own, in case it changes.
  UniqueDescriptor held(descriptor == AT_FDCWD
                            ? ::openat(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                            : ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
  if (held.Get() < 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  folders_.push_back(Folder{id, std::move(held)});
  index = folders_.size() - 1;
  return true;
}

bool SyncRound::AddMove(CopyOutcome&& copy, PathAt source, std::size_t tag, std::string& whyNot) {
  // A refused copy has nothing to make durable, and its source must stay.
  if (!copy.Result.Moved || copy.Copy.Get() < 0) {
    whyNot = kNothingCopied;
    return false;
  }
  Keep(std::move(copy.Copy), copy.Source.Size);
  std::size_t folder = 0;
  if (!HoldFolder(source.Folder, folder, whyNot)) {
    return false;
  }
  sources_.push_back(Source{folder, source.Name, copy.Source, tag});
  return true;
}

void SyncRound::Withdraw(std::size_t tag) {
  std::erase_if(sources_, [tag](const Source& source) { return source.Tag == tag; });
}

void SyncRound::RemoveSource(const Source& source, Removal& removal) const {
  const int folder = folders_[source.Folder].Descriptor.Get();
  struct statx now {};
  if (::statx(folder, source.Name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS, &now) != 0) {
    removal.WhyNot = SystemErrorText(errno);
    return;
  }
  if (!source.Copied.Matches(now)) {
    removal.WhyNot = kChangedSinceCopied;
    return;
  }
  // Linux has no removal of a name on the condition of its inode: a file put under the name
  // between the look and the unlinkat would go instead. Only another program that replaces the
  // source in these microseconds can do that.
  if (::unlinkat(folder, source.Name.c_str(), 0) != 0) {
    removal.WhyNot = SystemErrorText(errno);
    return;
  }
  removal.Removed = true;
}

SyncRound::Result SyncRound::Flush() {
  Result result;
  result.Durable = true;
  for (const Device& device : devices_) {
    // Every file system is synced even after one failed: the copies there are then safe too.
    if (::syncfs(device.Descriptor.Get()) != 0 && result.Durable) {
      result.Durable = false;
      result.WhyNot = SystemErrorText(errno);
    }
  }
  result.Removals.reserve(sources_.size());
  for (const Source& source : sources_) {
    Removal& removal = result.Removals.emplace_back();
    removal.Tag = source.Tag;
    if (result.Durable) {
      RemoveSource(source, removal);
    } else {
      removal.WhyNot = result.WhyNot;
    }
  }
  devices_.clear();
  folders_.clear();
  sources_.clear();
  files_ = 0;
  bytes_ = 0;
  return result;
}

}  // namespace velmora::posix
