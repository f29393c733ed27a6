#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_file.h"
#include "core/journal/journal_reader.h"
#include "core/ports/file_services.h"

namespace velmora {

// Told about every move of the run as the undo goes, newest first.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  virtual void MovedBack(const std::string& newPath, const std::string& oldPath) = 0;
  // A copy the run made, removed as it was made: a copy of --copy, or the copy of a move to
  // another file system whose source stayed.
  virtual void CopyRemoved(const std::string& copy, const std::string& source) = 0;
  // A file that stays where it is: its old name is taken, or it is no longer at its new name.
  virtual void Kept(const std::string& newPath, const std::string& reason) = 0;
};

// What became of one record of the run.
enum class UndoOutcome {
  Settled,      // nothing to do: settled before, or no move (a folder, a copy's removal)
  MovedBack,    // the file is back at its old name
  CopyRemoved,  // a copy the run made is gone again; its source stands where it stood
  NeverMoved,   // the run ended before this move, and the file never left its old name
  Gone,         // kept: nothing at the new name to bring back; no later undo tries it
  Changed,      // kept: a copy changed since it was made, which stays; no later undo tries it
  Waiting,      // kept at its new name: refused (its old name taken); the next undo tries again
  NotReached,   // the undo stopped before it came to this one, which the next undo tries
};

struct UndoSummary {
  std::vector<UndoOutcome> Outcomes;  // one for each record of the run, in the run's order
  // Why the undo stopped before the end of the run: the journal could not take the record of
  // the next move back (StoppedByJournal), or a move back met an error that the moves after it
  // would meet too (the old name's disk is full). That move was not made. Empty when the undo
  // went through every move.
  std::string Stopped;
  bool StoppedByJournal = false;

  std::size_t Count(UndoOutcome outcome) const;
  // Files still to go back, which the next undo tries again.
  std::size_t Left() const { return Count(UndoOutcome::Waiting) + Count(UndoOutcome::NotReached); }
  // Files told of as kept.
  std::size_t Kept() const {
    return Count(UndoOutcome::Gone) + Count(UndoOutcome::Changed) + Count(UndoOutcome::Waiting);
  }
};

// Where an undo records the moves it makes: its own run in the journal, by its id.
struct UndoRecord {
  JournalRegion& Region;
  std::string_view RunId;
};

// The bytes the records of an undo of run take in the journal: room the undo's region must have
// before the first file moves, so that no move is made that the journal cannot record.
std::size_t UndoRecordBytes(const JournalRun& run, std::string_view undoRunId);

// Moves every file of run that is not settled back to its old name, the newest move first, with
// the same no-replace move as the batch: a file never replaces the one that holds its old name
// now, and nothing is ever moved away from its old name. A move the run never made (its file
// still at its old name, nothing at its new) is settled without a word. A copy the run made is
// removed only while it is still as it was made: a copy of --copy with its size and last-write
// stamp, and the copy of a move to another file system whose source stayed (a run killed
// before its source went, or one that kept it) with them and its source's bytes; a copy changed
// since stays, and is told of. What a copy killed half way left behind goes too. A move on one
// file system is only ever moved back. Then the file services settle the moves back to another
// file system (their copies made durable before the new names let go), and last the folders the
// run made are removed where they are empty again, the deepest first. With record, each move
// back is in the journal before it is made, and confirmed after (or marked gone when nothing
// stood at the new name); a refused move is taken back out, so a later undo tries it again.
// When the journal cannot take a record, or a move back meets an error the next would meet
// too, that move is not made and the undo stops there, saying why in Stopped. Nothing is raised
// for a file.
UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer = nullptr,
                    const UndoRecord* record = nullptr);

}  // namespace velmora
