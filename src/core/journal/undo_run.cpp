#include "core/journal/undo_run.h"

namespace velmora {

namespace {

// A move whose I was never turned into M: the run ended between the record and the word that
// the move was made, so the file may have stayed at its old name all along.
constexpr char kUnconfirmed[] =
    "; the run ended as it moved this file, which may never have left its old name";
constexpr char kUndoInterrupted[] =
    "; an undo before ended as it moved this file back, which may be back already";

}  // namespace

std::size_t UndoRecordBytes(const JournalRun& run, std::string_view undoRunId) {
  std::size_t bytes = 0;
  std::string line;
  for (const JournalMove& move : run.Moves) {
    if (!move.Settled) {
      EncodeMove(line, undoRunId, move.NewPath, move.OldPath);
      bytes += line.size();
    }
  }
  return bytes;
}

UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer,
                    const UndoRecord* record) {
  UndoSummary summary;
  std::string line;  // kept from move to move, as a run's records are
  for (auto move = run.Moves.rbegin(); move != run.Moves.rend(); ++move) {
    if (move->Settled) {
      continue;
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
    if (outcome.Moved) {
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
  return summary;
}

}  // namespace velmora
