#include "core/journal/undo_run.h"

namespace velmora {

namespace {

// A move whose I was never turned into M: the run ended between the record and the word that
// the move was made, so the file may have stayed at its old name all along.
constexpr char kUnconfirmed[] =
    "; the run ended as it moved this file, which may never have left its old name";

}  // namespace

UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer) {
  UndoSummary summary;
  for (auto move = run.Moves.rbegin(); move != run.Moves.rend(); ++move) {
    const MoveOutcome outcome = files.Move(move->NewPath, move->OldPath);
    if (outcome.Moved) {
      ++summary.MovedBack;
      if (observer != nullptr) {
        observer->MovedBack(move->NewPath, move->OldPath);
      }
      continue;
    }
    ++summary.Kept;
    if (observer != nullptr) {
      std::string reason = outcome.TargetExists ? "its old name " + move->OldPath + " is taken (" +
                                                      outcome.WhyNot + ")"
                                                : outcome.WhyNot;
      if (!move->Confirmed) {
        reason += kUnconfirmed;
      }
      observer->Kept(move->NewPath, reason);
    }
  }
  return summary;
}

}  // namespace velmora
