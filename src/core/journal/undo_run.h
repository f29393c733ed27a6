#pragma once

#include <cstddef>
#include <string>

#include "core/batch/file_services.h"
#include "core/journal/journal_reader.h"

namespace velmora {

// Told about every move of the run as the undo goes, newest first.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  virtual void MovedBack(const std::string& newPath, const std::string& oldPath) = 0;
  // A file that stays where it is: its old name is taken, or it is no longer at its new name.
  virtual void Kept(const std::string& newPath, const std::string& reason) = 0;
};

struct UndoSummary {
  std::size_t MovedBack = 0;
  std::size_t Kept = 0;
};

// Moves every file of run back to its old name, the newest move first, with the same
// no-replace move as the batch: a file never replaces the one that holds its old name now.
UndoSummary UndoRun(const JournalRun& run, FileServices& files, UndoObserver* observer = nullptr);

}  // namespace velmora
