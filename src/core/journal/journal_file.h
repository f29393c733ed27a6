#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/journal/journal_record.h"

// The journal answers as the ports do (core/ports/file_services.h): the file and its regions with
// false or null and whyNot beside it; the services that record a batch raise an Exception for a
// record the journal cannot take, which would refuse every record after it too, before the change
// it describes is made. The undo raises nothing: why it stopped is its summary's (UndoSummary).
namespace velmora {

// A run's own part of the journal: its records are appended here in order, and no other run
// writes between them.
class JournalRegion {
 public:
  virtual ~JournalRegion() = default;
  // Appends one whole record. Once it returns true the record outlives a kill or a crash of this
  // process (not a loss of power). False, with whyNot, when the journal cannot take it.
  virtual bool Append(std::string_view record, std::string& whyNot) = 0;
  // Sets one byte of the last record appended, at offset from its start. Only right after an
  // Append that returned true; after one that failed there may be nothing left to patch.
  virtual void PatchLast(std::size_t offset, char byte) = 0;
  // Takes the last record back, as though it had never been appended; the same rule.
  virtual void DropLast() = 0;
  // Takes every record back, the first included, as though the region had never been opened:
  // for a run that finds, once its region is open, that it must not go on. Only while all of
  // them stand in the region's first chunk.
  virtual void DropAll() = 0;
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
  // A region of the run's own, which begins with firstRecord (a run's R line, and what else the
  // run writes before its first move); every further chunk the region takes begins with
  // continuation. Its first chunk has room for room bytes of records after firstRecord, so a
  // run that knows what it will write learns at once whether the journal can take it. While the
  // region lives, IsWriting tells every other reader of the file that its run is still writing.
  // Null, with whyNot, when the journal cannot be written.
  virtual std::unique_ptr<JournalRegion> OpenRegion(std::string_view firstRecord,
                                                    std::string continuation, std::size_t room,
                                                    std::string& whyNot) = 0;
  // The whole text; empty when the file does not exist. False, with whyNot, when it cannot be read
  // or is no regular file.
  virtual bool ReadAll(std::string& text, std::string& whyNot) = 0;
  // Whether the run whose R line begins at offset in the text ReadAll gave last still holds its
  // region open: its process is running and may write more.
  virtual bool IsWriting(std::size_t offset) = 0;
};

}  // namespace velmora
