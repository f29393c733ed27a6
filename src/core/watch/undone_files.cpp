#include "core/watch/undone_files.h"

namespace velmora::watch {

namespace {

bool IsUndo(const JournalRun& run) {
  return run.Header.Kind == kUndoMovesRun;
}

}  // namespace

void UndoneFiles::KnowAll(const std::vector<JournalRun>& runs) {
  for (const JournalRun& run : runs) {
    if (IsUndo(run)) {
      known_.insert(run.Header.Id);
    }
  }
}

UndoneFiles::Learnt UndoneFiles::Learn(const std::vector<JournalRun>& runs,
                                       const std::function<bool(const JournalRun&)>& writing) {
  Learnt learnt;
  std::unordered_set<std::string> present;
  for (const JournalRun& run : runs) {
    if (!IsUndo(run) || known_.count(run.Header.Id) != 0) {
      present.insert(run.Header.Id);
      continue;
    }
    if (writing(run)) {
      learnt.StillWriting = true;
    } else {
      known_.insert(run.Header.Id);
      present.insert(run.Header.Id);
    }
    // An undo's move goes from the run's new path (OldPath here) back to its old one; one that
    // found nothing to bring back (G) put nothing there.
    for (const JournalMove& move : run.Moves) {
      if (move.Kind == JournalEntry::Move && !move.Gone) {
        learnt.PutBack.push_back(move.NewPath);
      }
    }
  }
  // The runs a pruned journal no longer holds are never read again.
  std::erase_if(known_, [&present](const std::string& id) { return present.count(id) == 0; });
  return learnt;
}

void UndoneFiles::StaysPut(const std::string& path, const FileLook& look) {
  if (look.What == FileLook::Kind::File) {
    files_[path] = look;
  }
}

bool UndoneFiles::Stays(const std::string& path, const FileLook& look) {
  const auto found = files_.find(path);
  if (found == files_.end()) {
    return false;
  }
  if (found->second == look) {
    return true;
  }
  files_.erase(found);
  return false;
}

}  // namespace velmora::watch
