/*
 * Tracks the files named in watched folders until they settle. Named records each sighting and its
 * look, and LookAtDue looks again at files that are due. NextDue gives the earliest moment that
 * needs attention. TakeQuiet removes and hands over whole folders once settle_ has passed since
 * their last naming and every file is settled. A name whose look is not a file is dropped when it
 * is looked at.
 */
#include "core/watch/arrivals.h"

#include <algorithm>

namespace velmora::watch {

// Returns false for anything but a file, and the callers then erase the entry. A changed look
// restarts SameSince and an unchanged one keeps it.
bool Arrivals::Take(Waiting& file, Moment now, const FileLook& look) {
  if (look.What != FileLook::Kind::File) {
    return false;
  }
  if (!(look == file.Look)) {
    file.Look = look;
    file.SameSince = now;
  }
  file.LookedAt = now;
  return true;
}

void Arrivals::Named(FolderId folder, std::string_view name, Moment now, const FileLook& look) {
  Folder& waiting = folders_[folder];
  // max keeps LastNamed from moving back when sightings come out of order.
  waiting.LastNamed = std::max(waiting.LastNamed, now);
  auto found = waiting.Files.find(name);
  if (found == waiting.Files.end()) {
    found = waiting.Files.emplace(std::string(name), Waiting{}).first;
  }
  found->second.LastNamed = now;
  // A name whose look is no file is removed again, one just added included.
  if (!Take(found->second, now, look)) {
    waiting.Files.erase(found);
  }
}

bool Arrivals::Waits(FolderId folder, std::string_view name) const {
  const auto found = folders_.find(folder);
  return found != folders_.end() && found->second.Files.find(name) != found->second.Files.end();
}

void Arrivals::Forget(FolderId folder) {
  folders_.erase(folder);
}

// For a folder with unsettled files, their due moments count. Only when all its files are settled
// does the folder's own LastNamed plus settle_ count. Empty when no folder waits.
std::optional<Moment> Arrivals::NextDue() const {
  std::optional<Moment> next;
  const auto sooner = [&next](Moment due) {
    if (!next || due < *next) {
      next = due;
    }
  };
  for (const auto& [id, folder] : folders_) {
    bool allSettled = true;
    for (const auto& [name, file] : folder.Files) {
      if (!file.Settled(settle_)) {
        allSettled = false;
        sooner(file.Due(settle_));
      }
    }
    if (allSettled) {
      sooner(folder.LastNamed + settle_);
    }
  }
  return next;
}

void Arrivals::LookAtDue(Moment now, const LookAt& look) {
  for (auto& [id, folder] : folders_) {
    for (auto file = folder.Files.begin(); file != folder.Files.end();) {
      Waiting& waiting = file->second;
      // look is called only for an unsettled file that is due; if it reports no file, erase's
      // returned iterator keeps the walk valid.
      if (waiting.Settled(settle_) || waiting.Due(settle_) > now ||
          Take(waiting, now, look(id, file->first))) {
        ++file;
      } else {
        file = folder.Files.erase(file);
      }
    }
  }
}

void Arrivals::TakeQuiet(Moment now, std::vector<QuietFolder>& quiet) {
  for (auto folder = folders_.begin(); folder != folders_.end();) {
    const auto& files = folder->second.Files;
    // all_of is true for a folder without files, so such a folder is taken once settle_ has passed
    // since its last naming.
    const bool still = now - folder->second.LastNamed >= settle_ &&
                       std::all_of(files.begin(), files.end(), [this](const auto& file) {
                         return file.second.Settled(settle_);
                       });
    if (!still) {
      ++folder;
      continue;
    }
    // An empty folder is erased without adding a QuietFolder.
    if (!files.empty()) {
      QuietFolder taken{folder->first, {}};
      taken.Files.reserve(files.size());
      while (!folder->second.Files.empty()) {
        // extract moves each name out of its node without copying the key, and it empties the map
        // as it goes.
        auto node = folder->second.Files.extract(folder->second.Files.begin());
        taken.Files.push_back(TakenFile{std::move(node.key()), node.mapped().Look});
      }
      quiet.push_back(std::move(taken));
    }
    // The folder's entry goes too, so a later Named starts it afresh.
    folder = folders_.erase(folder);
  }
}

}  // namespace velmora::watch
