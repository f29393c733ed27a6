#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/journal/journal_file.h"

namespace velmora::posix {

// How the journal file grows and when it is pruned.
struct JournalLimits {
  std::size_t FirstChunk = std::size_t{64} << 10;  // a run's first chunk; each next one doubles
  std::size_t LargestChunk = std::size_t{8} << 20;
  std::size_t PruneFrom = std::size_t{64} << 20;  // a journal larger than this is pruned ...
  std::size_t PruneTo = std::size_t{32} << 20;    // ... to its newest runs that fit in this
};

// The journal as one file that runs write through memory maps. A run reserves a chunk at the
// end of the file (posix_fallocate, so a full disk refuses the chunk instead of killing the
// process on a write to its map), maps it, pads it with newlines and writes its records into the
// map: a record is in the page cache, and so outlives the process, as soon as it is copied, and a
// record costs no system call. A full chunk is followed by one twice its size, up to
// LargestChunk; a run that ends while its chunk is the last of the file gives the unused tail
// back. No map of a region ever reaches past the end of the file. Open file description locks
// keep runs apart: byte 0 is held for the few calls that reserve a chunk, byte 1 is shared by
// every run that writes, and each run holds byte 2 of its own R line for as long as it writes,
// which a reader tests without waiting (IsWriting). A run that starts when the file has grown
// past PruneFrom and holds byte 1 alone rewrites the file with EncodeNewestRuns into a fresh file
// beside the one the path leads to (through any symbolic link) and renames it over that one; a
// run that waited for byte 0 meanwhile sees the new file at the name and opens it anew. Anything
// but a regular file is refused as the journal, before a byte of it is read or written.
class MappedJournalFile final : public JournalFile {
 public:
  explicit MappedJournalFile(std::string path, JournalLimits limits = {});
  ~MappedJournalFile() override;
  MappedJournalFile(const MappedJournalFile&) = delete;
  MappedJournalFile& operator=(const MappedJournalFile&) = delete;

  // Opens the file for writing, making it (mode 0600) when it is missing, so that a run learns
  // before its first move whether its journal can be written.
  bool OpenForWriting(std::string& whyNot);

  const std::string& Name() const override { return path_; }
  RunHeader NewRun(std::string_view kind) override;
  void AbsolutePath(const std::string& path, std::string& absolute) const override;
  std::unique_ptr<JournalRegion> OpenRegion(std::string_view firstRecord, std::string continuation,
                                            std::size_t room, std::string& whyNot) override;
  // Reads through a descriptor of its own, kept for IsWriting, so that both see one file.
  bool ReadAll(std::string& text, std::string& whyNot) override;
  bool IsWriting(std::size_t offset) override;

 private:
  friend class MappedJournalRegion;

  bool LockReserving(std::string& whyNot);
  void UnlockReserving();
  // With byte 0 held: makes sure the descriptor is the file at the name, opening it anew after a
  // prune elsewhere, and prunes the file itself when it is due.
  bool SettleFile(std::string& whyNot);
  bool Prune(std::string& whyNot);

  std::string path_;
  JournalLimits limits_;
  std::string folder_;
  int descriptor_ = -1;  // read and write, for the regions
  int reader_ = -1;      // the file ReadAll read last
};

}  // namespace velmora::posix
