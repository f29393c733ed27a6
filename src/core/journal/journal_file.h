#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/journal/journal_record.h"

namespace velmora {

// A run's own part of the journal: its records are appended here in order, and no other run
// writes between them.
class JournalRegion {
 public:
  virtual ~JournalRegion() = default;
  // Appends one whole record. Once it returns true the record outlives a kill or a crash of this
  // process (not a loss of power). False, with whyNot, when the journal cannot take it.
  virtual bool Append(std::string_view record, std::string& whyNot) = 0;
  // Sets one byte of the last record appended, at offset from its start.
  virtual void PatchLast(std::size_t offset, char byte) = 0;
  // Takes the last record back, as though it had never been appended.
  virtual void DropLast() = 0;
};

// The journal file: regions for the runs that write, the whole text for the runs that read.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // The file, for messages.
  virtual const std::string& Name() const = 0;
  // A fresh id, the time and the folder of a run that starts now.
  virtual RunHeader NewRun(std::string_view kind) = 0;
  // absolute becomes path as absolute, seen from the folder the run started in (its storage is
  // kept, as for every file of a batch).
  virtual void AbsolutePath(const std::string& path, std::string& absolute) const = 0;
  // A region of the run's own, which begins with firstRecord; every further chunk the region
  // takes begins with continuation. Null, with whyNot, when the journal cannot be written.
  virtual std::unique_ptr<JournalRegion> OpenRegion(std::string_view firstRecord,
                                                    std::string continuation,
                                                    std::string& whyNot) = 0;
  // The whole text; empty when the file does not exist. False, with whyNot, when it cannot be read.
  virtual bool ReadAll(std::string& text, std::string& whyNot) = 0;
};

}  // namespace velmora
