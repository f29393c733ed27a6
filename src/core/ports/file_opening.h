#pragma once

#include <memory>
#include <string>

#include "core/ports/opened_file.h"

namespace velmora {

// Which entries of a batch the batch will want the date taken of: told to services that read
// ahead of the batch, asked from their own threads, so it changes nothing and keeps no state.
class DatesWanted {
 public:
  virtual ~DatesWanted() = default;
  virtual bool WantsDate(const std::string& path) const = 0;
};

// The ability to open files and read their stamps, which every file service has. Paths are the
// exact bytes of the batch list's entries.
class FileOpening {
 public:
  virtual ~FileOpening() = default;
  // Opens an existing file for reading, letting no other open share it while it is held. Null
  // when it cannot be opened (gone, a folder, not a regular file, held elsewhere, no access).
  virtual std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path,
                                                    std::string& whyNot) = 0;
  // The same for a file that is not the batch's next entry: another file of the entry's group,
  // found in its folder, listed later or not at all. Services that look at the entries ahead of
  // their turn must not take this for the next entry.
  virtual std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path,
                                                    std::string& whyNot) = 0;
};

}  // namespace velmora
