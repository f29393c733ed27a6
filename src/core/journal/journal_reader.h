#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_record.h"

namespace velmora {

struct JournalMove {
  std::string OldPath;
  std::string NewPath;
  bool Confirmed = false;  // M: the move was made; I: the run ended before it could say so
};

// One run as the journal holds it, its records in the order written.
struct JournalRun {
  RunHeader Header;
  std::vector<JournalMove> Moves;
  std::vector<std::string> Undid;  // of an undo run: the runs it reversed
  bool Undone = false;             // a later undo run has reversed it
};

// The runs of a journal's text, in the order they began. Runs write into chunks of their own, so
// their lines interleave only chunk by chunk; each chunk opens with the run's R or C line. A bad
// line (torn by a kill, damaged, of no known shape or of another run than its chunk's) ends its
// run: what the run wrote before it stands, nothing of the run after it is taken, and the lines
// up to the next chunk's first line are passed over. Empty lines and zero bytes are padding.
std::vector<JournalRun> ReadJournal(std::string_view text);

// The run --undo takes: the last rename run that moved something and is not undone. Null when
// there is none.
const JournalRun* LastRunToUndo(const std::vector<JournalRun>& runs);

// A run written again as one chunk of clean lines, as ReadJournal reads it back.
std::string EncodeRun(const JournalRun& run);

// The pruning rule: the newest runs whose lines together fit in byteLimit, and the newest run
// always, whatever its size; older runs are dropped. An undo run is newer than what it undid, so
// a kept run keeps the record of its undo.
std::string EncodeNewestRuns(const std::vector<JournalRun>& runs, std::size_t byteLimit);

}  // namespace velmora
