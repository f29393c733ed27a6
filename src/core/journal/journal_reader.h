#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_record.h"

namespace velmora {

// What a record of a run's own did: most are moves.
enum class JournalEntry {
  Move,      // I, M, G; A, B (Across)
  Copy,      // P, K: a copy of OldPath at NewPath, the source staying
  CopyGone,  // X: what the run made at NewPath is gone again
  Folder,    // D, F: the folder NewPath was made
};

struct JournalMove {
  std::string OldPath;
  std::string NewPath;
  // M, B: the move was made; I, A: the run ended before it could say so
  bool Confirmed = false;
  bool Gone = false;  // G: nothing stood at OldPath, so nothing was moved
  // Worked out from the undo runs that name the run: the move is back at OldPath, or an undo
  // found nothing left at NewPath to bring back. No later undo tries it again.
  bool Settled = false;
  // An undo ended as it moved this file back (its I never became M): the file may be back.
  bool UndoInterrupted = false;
  JournalEntry Kind = JournalEntry::Move;
  // A, B: a move to another file system, whose copy at NewPath has Identity.
  bool Across = false;
  // Of a copy, and of the copy a move to another file system made: its source's size and stamp
  // as it began.
  FileIdentity Identity{};
};

// One run as the journal holds it, its records in the order written.
struct JournalRun {
  RunHeader Header;
  std::vector<JournalMove> Moves;
  std::vector<std::string> Undid;  // of an undo run: the runs it puts back
  // Every move is settled, or an undo of an earlier version reversed the whole run at once.
  bool Undone = false;
  std::size_t Offset = 0;  // where its R line begins in the text read
};

// A line passed over although more of its run follows it: damage, not a torn last record.
struct DamagedLine {
  std::size_t Number = 0;  // counted from 1, empty lines too, as sed and editors count them
  std::string Text;        // the line as it stands, cut to its first few kilobytes
};

// What a read passed over, for the user to be told.
struct JournalFaults {
  std::vector<DamagedLine> Damaged;
  // Every line passed over (Damaged's among them) but the torn end of a run, which a run killed
  // as it copied its last record leaves behind and which is no loss.
  std::size_t Rejected = 0;
};

// The runs of a journal's text, in the order they began. Runs write into chunks of their own, so
// their lines interleave only chunk by chunk; each chunk opens with the run's R or C line. A bad
// line (torn by a kill, damaged, of no known shape, or of another run than its chunk's) is passed
// over. Where good lines of its run follow it (in the same chunk, in a later chunk, or right
// after it when the bad line was the run's own C line) it was damage, and faults->Damaged names
// it; bad lines after a run's last good line are the torn end of that run, and end it quietly.
// An R line of an id already seen is not what it claims: the lines of its chunk are passed over.
// Empty lines and zero bytes are padding. faults may be null.
std::vector<JournalRun> ReadJournal(std::string_view text, JournalFaults* faults = nullptr);

// The run --undo takes: the last rename run that is not undone and holds a move not settled.
// Null when there is none.
const JournalRun* LastRunToUndo(const std::vector<JournalRun>& runs);

// A run written again as one chunk of clean lines (its U lines first, as an undo writes them), as
// ReadJournal reads it back.
std::string EncodeRun(const JournalRun& run);

// The pruning rule: the newest runs whose lines together fit in byteLimit, and the newest run
// always, whatever its size; older runs are dropped. An undo run is newer than what it undid, so
// a kept run keeps the records of its undos.
std::string EncodeNewestRuns(const std::vector<JournalRun>& runs, std::size_t byteLimit);

}  // namespace velmora
