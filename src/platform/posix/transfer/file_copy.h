#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/batch/copy_progress.h"
#include "core/ports/file_moving.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/base/unique_descriptor.h"

namespace velmora::posix {

// A source as it stood while it was copied. It is let go later only while it is still that file,
// unchanged: the same device and inode, size, last-write and change stamps (the change stamp also
// moves when the mode, the owner or an extended attribute changes, and no one can set it back).
struct CopiedSource {
  FileId Id;
  std::uint64_t Size = 0;
  struct statx_timestamp LastWrite {};
  struct statx_timestamp Change {};

  static CopiedSource Of(const struct statx& file);
  // Whether file, read with STATX_BASIC_STATS, is still the source as copied.
  bool Matches(const struct statx& file) const;
};

// What tells a copy from one changed since, as the journal keeps it: the size and last-write
// stamp of the file statx read, which a copy takes from its source.
FileIdentity IdentityOfStamps(const struct statx& file);

// Errors of the target's file system that the files after this one would meet too (full, over
// its quota, an I/O error, a file too large for it, read-only).
bool StopsBatch(int error);

struct CopyOutcome {
  // Moved: the copy stands whole under target, with the source's bytes, stamps, mode and
  // extended attributes. Otherwise nothing of it is left, target is untouched, and WhyNot and
  // TargetExists say why as for a refused move.
  MoveOutcome Result;
  // The refusal came from the target's file system (full, over its quota, an I/O error, a file
  // too large for it, read-only): the batch must stop, since the files after would meet the
  // same. Without it the refusal concerns this file only (target taken, source gone, changed
  // or unreadable, no permission).
  bool StopBatch = false;
  CopiedSource Source;    // what was copied, once copied
  UniqueDescriptor Copy;  // the copy, open for writing, for SyncRound; closed with the outcome
};

// Copies the regular file source to target, a name that must be free, and never replaces a file,
// under any race. The copy is made where no one sees it and named only when whole: an unnamed
// file (O_TMPFILE) in the target's folder, linked to target at the end through /proc/self/fd;
// where the file system has no unnamed files (vfat, exfat, some FUSE), a partial name beside
// target (PartialNameFor) renamed to target at the end with RENAME_NOREPLACE. A kill at any
// point leaves target either missing or whole; only the partial name may be left, and the next
// copy toward target, or RemoveStalePartial, removes it.
//
// The bytes go by copy_file_range (a reflink where the file systems allow one), else sendfile,
// else pread/pwrite; holes stay holes. Then the owner (where the process may give it; set-id
// bits are dropped otherwise), the extended attributes the target's file system keeps (the
// others are passed over, as GNU mv does), the permission bits, and last the access and
// last-write stamps to the nanosecond. The source is only read (its access stamp aside); a
// source that changes while it is copied is refused, its copy discarded.
//
// A name taken already is refused (TargetExists) before anything is made or written, so that a
// name found taken costs no copy; one taken while the copy is made is refused by the naming.
//
// Target's name is taken below target.Folder as by the other *at calls, and may lead through
// subfolders. The copy is not synced: SyncRound makes copies durable in groups. progress, when
// given, is told of the bytes as they are copied (CopyData).
CopyOutcome CopyNoReplace(PathAt source, PathAt target, CopyProgress* progress = nullptr);

// The same from a source already open for reading (the descriptor a batch holds locked). The
// descriptor's file offset may move.
CopyOutcome CopyNoReplace(int source, PathAt target);

// Makes a symbolic link at target with the text of the link source, as mv makes one on another
// file system: never over an existing name, with the link's owner (where the process may give
// it) and its access and last-write stamps, so that it has source's size and stamps. Copy holds
// target's folder, through which SyncRound makes the new name durable; Source is the link as
// it stood. A link whose text changed while it was read is refused; the refusals and StopBatch
// are a copy's.
CopyOutcome CopyLinkNoReplace(PathAt source, PathAt target);

// The fallback on its own: always through the partial name, as on a file system without
// unnamed files.
CopyOutcome CopyNoReplaceByPartialName(int source, PathAt target);

// The name a copy toward target has while it is made where no unnamed file can be, below the
// same folder: target's folder part, then "." + its last name + ".velmora-partial" (a last name
// too long for that takes ".velmora-partial-" and 16 hex digits of a hash of it instead). While
// a copy runs, its maker holds an exclusive flock on it; a partial name without that lock was
// left by a killed run.
std::string PartialNameFor(const char* target);

// The hidden name beside path that PartialNameFor and others build: path's folder part, then
// "." + its last name + suffix (a last name too long for that takes suffix, "-" and 16 hex
// digits of a hash of it instead).
std::string HiddenNameBeside(const char* path, std::string_view suffix);

// Whether a last name is one PartialNameFor gives, for a walk that clears a folder.
bool IsPartialName(std::string_view lastName);

// Removes what a killed copy left toward target: 0 when no partial name is there (any more),
// EBUSY when a copy under way holds it, EEXIST when the name is something other than a regular
// file (never removed), else the errno of the failing call. A copy toward target does this first
// itself; the journal's undo and the next run call it for the copies a killed run had begun.
int RemoveStalePartial(PathAt target);

}  // namespace velmora::posix
