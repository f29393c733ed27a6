#include "core/journal/undo_run.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/errors/exception.h"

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

std::size_t UndoSummary::Count(UndoOutcome outcome) const {
  return static_cast<std::size_t>(std::count(Outcomes.begin(), Outcomes.end(), outcome));
}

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

// One undo's way through a run's records, newest first.
class Undo {
 public:
  Undo(FileServices& files, UndoObserver* observer, const UndoRecord* record, UndoSummary& summary)
      : moving_(files.Moving()),
        copying_(CopyingOf(files)),
        folders_(FoldersOf(files)),
        observer_(observer),
        record_(record),
        summary_(summary) {}

  // The outcome of a copy of --copy; none when the record of it cannot be written.
  std::optional<UndoOutcome> RemoveCopy(const JournalMove& copy);
  // The outcome of a move; none when the undo stops at it.
  std::optional<UndoOutcome> MoveBack(const JournalMove& move);

 private:
  void Kept(const std::string& path, const std::string& reason) {
    if (observer_ != nullptr) {
      observer_->Kept(path, reason);
    }
  }
  // The record of the move back of move, before it is made; false when the journal refuses.
  bool Intend(const JournalMove& move);
  // The move of the record Intend appended: made (with letter), or not (taken back out).
  void Settle(char letter) {
    if (record_ != nullptr) {
      record_->Region.PatchLast(0, letter);
    }
  }
  void Drop() {
    if (record_ != nullptr) {
      record_->Region.DropLast();
    }
  }
  // Whether the copy of a move to another file system stands at its new name, as made, beside
  // its source, which never left: then the copy goes, and the file is back.
  bool RemoveCopyOfMove(const JournalMove& move);

  FileMoving& moving_;
  FileCopying& copying_;
  FolderMaking& folders_;
  UndoObserver* observer_;
  const UndoRecord* record_;
  UndoSummary& summary_;
  std::string line_;  // kept from move to move, as a run's records are
};

bool Undo::Intend(const JournalMove& move) {
  if (record_ == nullptr) {
    return true;
  }
  EncodeMove(line_, record_->RunId, move.NewPath, move.OldPath);
  std::string whyNot;
  if (!record_->Region.Append(line_, whyNot)) {
    summary_.Stopped = whyNot;
    summary_.StoppedByJournal = true;
    return false;
  }
  return true;
}

std::optional<UndoOutcome> Undo::RemoveCopy(const JournalMove& copy) {
  if (!copy.Confirmed) {
    moving_.ClearLeftovers(copy.NewPath);
  }
  const MoveOutcome outcome = copying_.RemoveIfUnchanged(copy.NewPath, copy.Identity);
  if (record_ != nullptr) {
    std::string whyNot;
    if (!record_->Region.Append(EncodeCopyGone(record_->RunId, copy.NewPath), whyNot)) {
      summary_.Stopped = whyNot;
      summary_.StoppedByJournal = true;
      return std::nullopt;
    }
  }
  if (outcome.Moved) {
    if (observer_ != nullptr) {
      observer_->CopyRemoved(copy.NewPath, copy.OldPath);
    }
    return UndoOutcome::CopyRemoved;
  }
  if (!copy.Confirmed && outcome.SourceMissing) {
    return UndoOutcome::NeverMoved;  // never made: nothing to tell
  }
  Kept(copy.NewPath, outcome.SourceMissing ? kCopyGone : kCopyChanged);
  return outcome.SourceMissing ? UndoOutcome::Gone : UndoOutcome::Changed;
}

bool Undo::RemoveCopyOfMove(const JournalMove& move) {
  // The recorded identity is checked at the removal, after the comparison, so a copy changed
  // meanwhile stays.
  std::string whyNot;
  const std::optional<bool> same = copying_.SameContent(move.NewPath, move.OldPath, whyNot);
  return same && *same && copying_.RemoveIfUnchanged(move.NewPath, move.Identity).Moved;
}

std::optional<UndoOutcome> Undo::MoveBack(const JournalMove& move) {
  if (!move.Confirmed) {
    moving_.ClearLeftovers(move.NewPath);
  }
  if (!Intend(move)) {
    return std::nullopt;
  }
  MoveOutcome outcome;
  try {
    outcome = moving_.Move(move.NewPath, move.OldPath);
  } catch (const Exception& error) {
    // The move back was not made (a full disk under the old name): the moves after it would
    // meet the same.
    Drop();
    summary_.Stopped = error.Message();
    return std::nullopt;
  }
  if (outcome.Moved) {
    Settle(kMovedLetter);
    if (observer_ != nullptr) {
      observer_->MovedBack(move.NewPath, move.OldPath);
    }
    return UndoOutcome::MovedBack;
  }
  if (outcome.TargetExists && move.Across && RemoveCopyOfMove(move)) {
    Settle(kMovedLetter);
    if (observer_ != nullptr) {
      observer_->CopyRemoved(move.NewPath, move.OldPath);
    }
    return UndoOutcome::CopyRemoved;
  }
  if (outcome.SourceMissing) {
    Settle(kGoneLetter);
    if (!move.Confirmed && folders_.KindOf(move.OldPath) != PathKind::Missing) {
      return UndoOutcome::NeverMoved;
    }
    std::string reason = outcome.WhyNot;
    if (!move.Confirmed) {
      reason += kUnconfirmed;
    }
    if (move.UndoInterrupted) {
      reason += kUndoInterrupted;
    }
    Kept(move.NewPath, reason);
    return UndoOutcome::Gone;
  }
  Drop();
  std::string reason = outcome.TargetExists
                           ? "its old name " + move.OldPath + " is taken (" + outcome.WhyNot + ")"
                           : outcome.WhyNot;
  if (!move.Confirmed) {
    reason += kUnconfirmed;
  }
  Kept(move.NewPath, reason);
  return UndoOutcome::Waiting;
}

}  // namespace

UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer,
                    const UndoRecord* record) {
  UndoSummary summary;
  summary.Outcomes.assign(run.Moves.size(), UndoOutcome::Settled);
  Undo undo(files, observer, record, summary);
  std::vector<const std::string*> folders;  // made by the run, the newest first
  for (std::size_t index = run.Moves.size(); index-- > 0;) {
    const JournalMove& move = run.Moves[index];
    if (move.Kind == JournalEntry::Folder) {
      folders.push_back(&move.NewPath);
      continue;
    }
    if (move.Settled || move.Kind == JournalEntry::CopyGone) {
      continue;
    }
    if (!summary.Stopped.empty()) {
      summary.Outcomes[index] = UndoOutcome::NotReached;
      continue;
    }
    const std::optional<UndoOutcome> outcome =
        move.Kind == JournalEntry::Copy ? undo.RemoveCopy(move) : undo.MoveBack(move);
    summary.Outcomes[index] = outcome.value_or(UndoOutcome::NotReached);
    // Moves back to another file system leave their new names in rounds, which the undo lets
    // settle as it goes.
    if (const Settlement settled = files.Moving().SettleMoves(false);
        !settled.Stop.empty() && summary.Stopped.empty()) {
      summary.Stopped = settled.Stop;
    }
  }
  if (const Settlement settled = files.Moving().SettleMoves(true);
      !settled.Stop.empty() && summary.Stopped.empty()) {
    summary.Stopped = settled.Stop;
  }
  files.EndBatch();
  if (summary.Stopped.empty()) {
    for (const std::string* folder : folders) {
      FoldersOf(files).RemoveFolderIfEmpty(*folder);
    }
  }
  return summary;
}

}  // namespace velmora
