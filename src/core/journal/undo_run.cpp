#include "core/journal/undo_run.h"

#include <optional>
#include <vector>

namespace velmora {

namespace {

// A move whose I was never turned into M: the run ended between the record and the word that
// the move was made, so the file may have stayed at its old name all along.
constexpr char kUnconfirmed[] =
    "; the run ended as it moved this file, which may never have left its old name";
constexpr char kUndoInterrupted[] =
    "; an undo before ended as it moved this file back, which may be back already";
constexpr char kCopyChanged[] = "the copy changed since it was made, so it stays";
constexpr char kCopyGone[] = "the copy is no longer there";

}  // namespace

std::size_t UndoRecordBytes(const JournalRun& run, std::string_view undoRunId) {
  std::size_t bytes = 0;
  std::string line;
  for (const JournalMove& move : run.Moves) {
    if (move.Settled) {
      continue;
    }
    if (move.Kind == JournalEntry::Copy) {
      bytes += EncodeCopyGone(undoRunId, move.NewPath).size();
    } else if (move.Kind == JournalEntry::Move) {
      EncodeMove(line, undoRunId, move.NewPath, move.OldPath);
      bytes += line.size();
    }
  }
  return bytes;
}

namespace {

// Removes a copy the run made, and says so in the undo's record: removed, gone, or changed (then
// it stays, and no later undo tries it again). False when the record cannot be written.
bool RemoveCopy(const JournalMove& copy, FileServices& files, UndoObserver* observer,
                const UndoRecord* record, UndoSummary& summary) {
  if (!copy.Confirmed) {
    files.ClearLeftovers(copy.NewPath);
  }
  const MoveOutcome outcome = files.RemoveIfUnchanged(copy.NewPath, copy.Identity);
  if (record != nullptr) {
    std::string whyNot;
    if (!record->Region.Append(EncodeCopyGone(record->RunId, copy.NewPath), whyNot)) {
      summary.Stopped = whyNot;
      return false;
    }
  }
  if (outcome.Moved) {
    ++summary.CopiesRemoved;
    if (observer != nullptr) {
      observer->CopyRemoved(copy.NewPath, copy.OldPath);
    }
  } else if (copy.Confirmed || !outcome.SourceMissing) {
    // A copy never confirmed and not there was never made: nothing to tell.
    ++summary.Kept;
    if (observer != nullptr) {
      observer->Kept(copy.NewPath, outcome.SourceMissing ? kCopyGone : kCopyChanged);
    }
  }
  return true;
}

// A move refused as its old name is taken: by the same bytes when a move to another file
// system ended before it removed the source. The copy goes then, and the file is back.
bool TakeBackCopyOfMove(const JournalMove& move, FileServices& files) {
  std::string whyNot;
  const std::optional<bool> same = files.SameContent(move.NewPath, move.OldPath, whyNot);
  if (!same || !*same) {
    return false;
  }
  const std::optional<FileIdentity> identity = files.IdentityOf(move.NewPath);
  return identity && files.RemoveIfUnchanged(move.NewPath, *identity).Moved;
}

}  // namespace

UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer,
                    const UndoRecord* record) {
  UndoSummary summary;
  std::string line;                         // kept from move to move, as a run's records are
  std::vector<const std::string*> folders;  // made by the run, the newest first
  for (auto move = run.Moves.rbegin(); move != run.Moves.rend(); ++move) {
    if (move->Kind == JournalEntry::Folder) {
      folders.push_back(&move->NewPath);
      continue;
    }
    if (move->Settled || move->Kind == JournalEntry::CopyGone) {
      continue;
    }
    if (move->Kind == JournalEntry::Copy) {
      if (!RemoveCopy(*move, files, observer, record, summary)) {
        break;
      }
      continue;
    }
    if (!move->Confirmed) {
      files.ClearLeftovers(move->NewPath);
    }
    if (record != nullptr) {
      EncodeMove(line, record->RunId, move->NewPath, move->OldPath);
      std::string whyNot;
      if (!record->Region.Append(line, whyNot)) {
        summary.Stopped = whyNot;
        break;
      }
    }
    const MoveOutcome outcome = files.Move(move->NewPath, move->OldPath);
    if (outcome.Moved || (outcome.TargetExists && TakeBackCopyOfMove(*move, files))) {
      if (record != nullptr) {
        record->Region.PatchLast(0, kMovedLetter);
      }
      ++summary.MovedBack;
      if (observer != nullptr) {
        observer->MovedBack(move->NewPath, move->OldPath);
      }
      continue;
    }
    if (record != nullptr) {
      if (outcome.SourceMissing) {
        record->Region.PatchLast(0, kGoneLetter);
      } else {
        record->Region.DropLast();
      }
    }
    ++summary.Kept;
    summary.Waiting += outcome.SourceMissing ? 0 : 1;
    if (observer != nullptr) {
      std::string reason = outcome.TargetExists ? "its old name " + move->OldPath + " is taken (" +
                                                      outcome.WhyNot + ")"
                                                : outcome.WhyNot;
      if (!move->Confirmed) {
        reason += kUnconfirmed;
      }
      if (move->UndoInterrupted && outcome.SourceMissing) {
        reason += kUndoInterrupted;
      }
      observer->Kept(move->NewPath, reason);
    }
  }
  // Files moved back to another file system leave their copies here only once durable there.
  files.EndBatch();
  if (summary.Stopped.empty()) {
    for (const std::string* folder : folders) {
      files.RemoveFolderIfEmpty(*folder);
    }
  }
  return summary;
}

}  // namespace velmora
