#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/batch/file_services.h"
#include "core/journal/journal_file.h"
#include "core/journal/journal_reader.h"

namespace velmora {

// Told about every move of the run as the undo goes, newest first.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  virtual void MovedBack(const std::string& newPath, const std::string& oldPath) = 0;
  // A copy the run made, removed as it was made.
  virtual void CopyRemoved(const std::string& copy, const std::string& source) = 0;
  // A file that stays where it is: its old name is taken, or it is no longer at its new name.
  virtual void Kept(const std::string& newPath, const std::string& reason) = 0;
};

struct UndoSummary {
  std::size_t MovedBack = 0;
  std::size_t CopiesRemoved = 0;
  std::size_t Kept = 0;
  // Of the files kept, those still at their new names, which a later undo tries again: their
  // old name was taken, or the move was refused for another reason. A file no longer at its new
  // name is settled instead: no later undo could bring it back either.
  std::size_t Waiting = 0;
  // Why the undo stopped before the end of the run (the journal could not take the record of the
  // next move back, which was then not made); empty when it went through every move.
  std::string Stopped;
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
// now. A file whose old name holds the same bytes was copied to another file system by a run
// that ended before it removed the source: its copy is removed instead. Each copy the run made
// is removed while it is still as it was made (its size and last-write stamp); a copy changed
// since stays, and is told of. What a copy killed half way left behind goes too. Then the file
// services are told that the undo's batch is over (a move back to another file system lets go
// of its copy only then), and last the folders the run made are removed where they are empty
// again, the deepest first. With record, each move back is in the journal before it is made, and confirmed after (or
// marked gone when nothing stood at the new name); a refused move is taken back out, so a later
// undo tries it again. When the journal cannot take a record the move is not made and the undo
// stops there, saying why in Stopped.
UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer = nullptr,
                    const UndoRecord* record = nullptr);

}  // namespace velmora
