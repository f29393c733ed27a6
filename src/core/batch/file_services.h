#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/batch/batch_list.h"

namespace velmora {

// A stamp's calendar fields in local time as the system gives them. The year is wide so that a
// year the calendar fields cannot hold is refused rather than wrapped into a valid one.
struct LocalStampFields {
  std::int64_t Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

struct FileStampFields {
  std::optional<LocalStampFields> Creation;  // none where the file system records no birth time
  LocalStampFields LastWrite;
  LocalStampFields LastAccess;
};

// A file held open, exclusively, while its stamps are read. Destroying it closes the file.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // The stamps, each turned into local time by the rules in force at its own date. No value when
  // they cannot be read; whyNot then says why in the system's own words.
  virtual std::optional<FileStampFields> ReadStamps(std::string& whyNot) = 0;
};

struct MoveOutcome {
  bool Moved = false;
  std::string WhyNot;  // the system's own words when the move was refused
  // The move was refused because a file of the target's name exists: the one refusal that
  // another name can get past.
  bool TargetExists = false;
  // The move was refused because nothing bears the existing name (where the system tells it):
  // a refusal no later try gets past unless something moves a file there.
  bool SourceMissing = false;
};

// The file system as the batch uses it. Paths are the exact bytes of the batch list's entries.
class FileServices {
 public:
  virtual ~FileServices() = default;
  // Opens an existing file for reading, letting no other open share it while it is held. Null
  // when it cannot be opened (gone, a folder, not a regular file, held elsewhere, no access).
  virtual std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path,
                                                    std::string& whyNot) = 0;
  // The same for a file that is not the batch's next entry: another file of the entry's group,
  // found in its folder, listed later or not at all. Services that look at the entries ahead of
  // their turn must not take this for the next entry. A service that wraps another passes the
  // call on.
  virtual std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) {
    return OpenExclusive(path, whyNot);
  }
  // Moves the file to target. Never replaces an existing file; a refused move changes nothing.
  virtual MoveOutcome Move(const std::string& existing, const std::string& target) = 0;
  // A batch over list begins, and opens its entries in order. Services may look at the entries
  // ahead of their turn, from a thread of their own that reads list (const) until EndBatch, as
  // long as every answer stays the one the entry would get in its turn. A service that wraps
  // another passes the call on.
  virtual void BeginBatch(const BatchList& list) = 0;
  // The batch is over, run to its end or stopped by an error. Services that keep something from
  // one entry to the next (a folder resolved once for a run of its files) let it go, so that the
  // next batch finds every path anew. A service that wraps another passes the call on. A batch
  // run to its end says so before it empties its list.
  virtual void EndBatch() = 0;
};

}  // namespace velmora
