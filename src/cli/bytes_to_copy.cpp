/*
 * Estimates, before a copying or relocating batch starts, how many bytes each list entry will
 * copy. Only entries whose extension the batch takes are looked at. A move into a folder on the
 * file's own file system counts 0, while a copy counts the file's size.
 */
#include "cli/bytes_to_copy.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/path/path_split.h"

namespace velmora::cli {

namespace {

// Whether the batch takes an entry of this extension part, its own or as a sidecar.
bool Taken(std::string_view extensionPart, const BatchSettings& settings) {
  // An extension part without a leading dot, including the empty part of a name with none, matches
  // nothing.
  if (extensionPart.empty() || extensionPart.front() != '.') {
    return false;
  }
  const std::string_view extension = extensionPart.substr(1);
  return settings.Extensions.Holds(extension) ||
         std::find(settings.Sidecars.begin(), settings.Sidecars.end(), extension) !=
             settings.Sidecars.end();
}

}  // namespace

bool MayCopy(const BatchSettings& settings) {
  return settings.Moves.Copy || !settings.TargetFolder.empty();
}

std::vector<std::uint64_t> BytesToCopy(const BatchList& list, const BatchSettings& settings,
                                       HostServices& host, const SystemLocale& locale,
                                       RunProgress& progress) {
  const std::size_t count = list.Count();
  std::vector<std::uint64_t> bytes(count, 0);
  // A move stays on its file system where the target folder shares it.
  std::optional<std::uint64_t> into;
  // A move needs the target folder's file system. If the folder cannot be looked at, every entry
  // stays 0 and no sizing progress is reported.
  if (!settings.Moves.Copy) {
    const std::optional<HostServices::StoredFile> folder = host.LookAt(settings.TargetFolder);
    if (!folder) {
      return bytes;
    }
    into = folder->FileSystem;
  }
  progress.BeginSizing(count);
  const PathSyntax syntax = host.Syntax();
  for (std::size_t index = 0; index < count; ++index) {
    const std::string path = list.Entry(index);
    if (Taken(ExtensionPart(path, syntax, locale), settings)) {
      const std::optional<HostServices::StoredFile> file = host.LookAt(path);
      // A file that cannot be looked at counts 0, and with into unset every file found counts. For
      // example, a 4096-byte file on file system 2 moved into a folder on file system 1 counts
      // 4096.
      if (file && (!into || file->FileSystem != *into)) {
        bytes[index] = file->Size;
      }
    }
    progress.Sized();
  }
  return bytes;
}

}  // namespace velmora::cli
