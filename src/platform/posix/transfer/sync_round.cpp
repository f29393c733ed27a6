#include "platform/posix/transfer/sync_round.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix/base/system_error_text.h"
#include "platform/posix/transfer/file_copy.h"

namespace velmora::posix {

namespace {

constexpr char kChangedSinceCopied[] = "the file changed since it was copied";
constexpr char kNothingCopied[] = "the file was not copied";
constexpr char kLeavingSuffix[] = ".velmora-leaving";

int StatxNamed(int folder, const char* name, struct statx& now) {
  return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS,
                 &now) == 0
             ? 0
             : errno;
}

}  // namespace

std::string LeavingNameFor(const std::string& name) {
  return HiddenNameBeside(name.c_str(), kLeavingSuffix);
}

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

bool SyncRound::EndGroup() {
  bool any = false;
  for (auto source = sources_.rbegin(); source != sources_.rend() && source->Group == kNoGroup;
       ++source) {
    source->Group = groups_;
    any = true;
  }
  groups_ += any ? 1 : 0;
  return any;
}

void SyncRound::RemoveSource(const Source& source, Removal& removal) const {
  const int folder = folders_[source.Folder].Descriptor.Get();
  struct statx now {};
  if (const int error = StatxNamed(folder, source.Name.c_str(), now); error != 0) {
    removal.WhyNot = SystemErrorText(error);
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

bool SyncRound::SetAside(Leaving& leaving, std::string& why) const {
  const Source& source = *leaving.Of;
  const int folder = folders_[source.Folder].Descriptor.Get();
  struct statx now {};
  if (const int error = StatxNamed(folder, source.Name.c_str(), now); error != 0) {
    why = SystemErrorText(error);
    return false;
  }
  if (!source.Copied.Matches(now)) {
    why = kChangedSinceCopied;
    return false;
  }
  leaving.Hidden = LeavingNameFor(source.Name);
  if (::renameat2(folder, source.Name.c_str(), folder, leaving.Hidden.c_str(), RENAME_NOREPLACE) !=
      0) {
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
      why = SystemErrorText(errno);
      return false;
    }
    // No rename that never replaces to be had (an earlier run killed here left the hidden name,
    // a file system without the flag): the source, checked under its name, is removed first.
    return true;
  }
  leaving.Renamed = true;
  // The rename moved the change stamp; the file that went aside is still the one checked, by
  // its inode, size and last write, or it goes back.
  struct statx aside {};
  if (StatxNamed(folder, leaving.Hidden.c_str(), aside) == 0 &&
      FileId::Of(aside) == source.Copied.Id && aside.stx_size == source.Copied.Size &&
      aside.stx_mtime.tv_sec == source.Copied.LastWrite.tv_sec &&
      aside.stx_mtime.tv_nsec == source.Copied.LastWrite.tv_nsec) {
    return true;
  }
  why = kChangedSinceCopied;
  if (PutBack(leaving)) {
    leaving.Renamed = false;
  }
  return false;
}

bool SyncRound::PutBack(const Leaving& leaving) const {
  const int folder = folders_[leaving.Of->Folder].Descriptor.Get();
  return ::renameat2(folder, leaving.Hidden.c_str(), folder, leaving.Of->Name.c_str(),
                     RENAME_NOREPLACE) == 0;
}

void SyncRound::RemoveGroup(std::size_t first, std::size_t last, Removal* removals) const {
  std::vector<Leaving> leaving;
  leaving.reserve(last - first);
  std::string why;
  std::size_t refused = last;
  for (std::size_t index = first; index < last && refused == last; ++index) {
    leaving.push_back(Leaving{&sources_[index], {}, false});
    if (!SetAside(leaving.back(), why)) {
      refused = index;
    }
  }
  // Those left under their names go first, as a refusal there can still keep the group whole.
  for (std::size_t index = first; index < first + leaving.size() && refused == last; ++index) {
    const Leaving& source = leaving[index - first];
    if (source.Renamed) {
      continue;
    }
    const int folder = folders_[source.Of->Folder].Descriptor.Get();
    if (::unlinkat(folder, source.Of->Name.c_str(), 0) != 0) {
      why = SystemErrorText(errno);
      refused = index;
    } else {
      removals[index - first].Removed = true;
    }
  }
  for (std::size_t index = first; index < first + leaving.size(); ++index) {
    const Leaving& source = leaving[index - first];
    Removal& removal = removals[index - first];
    if (!source.Renamed) {
      continue;
    }
    const int folder = folders_[source.Of->Folder].Descriptor.Get();
    if (refused != last) {
      // A source whose name was taken while it stood aside has left all the same: its copy
      // is durable, and the file must not be left without a name that an undo knows.
      removal.Removed = !PutBack(source);
    } else if (::unlinkat(folder, source.Hidden.c_str(), 0) == 0) {
      removal.Removed = true;
    } else {
      removal.WhyNot = SystemErrorText(errno);
      removal.Removed = !PutBack(source);
    }
  }
  if (refused != last) {
    removals[refused - first].WhyNot = why;
  }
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
  result.Removals.resize(sources_.size());
  for (std::size_t index = 0; index < sources_.size();) {
    const Source& source = sources_[index];
    std::size_t end = index + 1;
    while (source.Group != kNoGroup && end < sources_.size() &&
           sources_[end].Group == source.Group) {
      ++end;
    }
    for (std::size_t member = index; member < end; ++member) {
      result.Removals[member].Tag = sources_[member].Tag;
      result.Removals[member].Group = source.Group;
    }
    if (!result.Durable) {
      for (std::size_t member = index; member < end; ++member) {
        result.Removals[member].WhyNot = result.WhyNot;
      }
    } else if (source.Group == kNoGroup) {
      RemoveSource(source, result.Removals[index]);
    } else {
      RemoveGroup(index, end, &result.Removals[index]);
    }
    index = end;
  }
  devices_.clear();
  folders_.clear();
  sources_.clear();
  files_ = 0;
  bytes_ = 0;
  return result;
}

}  // namespace velmora::posix
