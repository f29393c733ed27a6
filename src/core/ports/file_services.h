#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/batch_list.h"

// The ports: what the core asks of the system it runs on, which each platform implements in its
// own folder. Every port answers the same way, and every caller in the core relies on it:
// - A call that changes a name (a move, a copy, a folder made, a file removed) answers with a
//   MoveOutcome: Moved says that the change was made; otherwise nothing changed, WhyNot says why
//   in the system's own words, and the flags beside it tell the refusals a caller can get past.
// - A call that reads (a file opened, its stamps, its date, two files compared) answers with no
//   value (null, an empty optional), whyNot beside it saying why.
// - What every later file would meet too (a full disk, a journal that cannot record) ends the
//   batch: the call that meets it raises an Exception, once nothing of its own change is left half
//   made. The one answer that carries such a stop as a value is a Settlement (its Stop), since
//   the groups it settled must be told of first; the batch raises it once it has told them.
// Nothing else is raised, an exhausted memory aside. A refusal of one file is never raised.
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

class PhotoDateService;

// A file held open, exclusively, while its stamps are read. Destroying it closes the file.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // The stamps, each turned into local time by the rules in force at its own date. No value when
  // they cannot be read; whyNot then says why in the system's own words.
  virtual std::optional<FileStampFields> ReadStamps(std::string& whyNot) = 0;
  // The moment the photo or video was taken, as photos would tell it of the file at path (its
  // listed path, which names it in the reasons). Services that hold a reader of their own read
  // it through this file as it is held, or give what was read of it ahead of its turn; the
  // others leave it to photos, which opens path itself.
  virtual std::optional<LocalStampFields> TakenAt(const std::string& path, PhotoDateService& photos,
                                                  std::string& whyNot);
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
  // The move was refused because a folder on the way to the target does not exist, or is no
  // folder: the one refusal that making folders gets past.
  bool FolderMissing = false;
  // The move is made as far as its copy on another file system: the source leaves when the
  // copy's round is settled (FileServices::SettleMoves), or the copy goes again and the source
  // stays. Only with Moved.
  bool Pending = false;
};

// What stands at a path: for the folders a new name leads into.
enum class PathKind { Missing, Folder, Other };

// What tells a copy as it was made from one changed since: its size and its last-write stamp.
struct FileIdentity {
  std::uint64_t Size = 0;
  std::int64_t WriteSeconds = 0;
  std::uint32_t WriteNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A move across file systems once its round is settled.
struct SettledMove {
  std::string Existing;  // the two paths, as the move was asked for
  std::string Target;
  bool Left = false;  // the source left: the move is whole
  // Else: the copy at Target went again (the move is taken back), or, false, it stays beside
  // its source.
  bool CopyRemoved = false;
  // Why this source could not leave (the system's words, or that it changed since it was
  // copied); empty when it could, but another source of its group could not.
  std::string WhyNot;
  std::string CopyStays;  // why a copy that should have gone stays
};

// The moves of one group that waited for their round: every source left, or none did (a source
// that changed since it was copied, or that cannot be removed) and every copy went again, save
// one whose removal the system refused.
struct SettledGroup {
  std::vector<SettledMove> Moves;  // in the order they were made
};

struct Settlement {
  // One for each group that EndGroup said was pending, in the order the groups ended.
  std::vector<SettledGroup> Groups;
  // The round could not be made durable: its groups were taken back, and the batch stops with
  // this text.
  std::string Stop;
};

// Told by file services that make a move across file systems as a copy and a removal, right
// before the copy is begun: the copy will have identity, its source's as it stands now (a
// symbolic link's own). An Exception raised here stops the move before anything is made.
class MoveAcrossRecorder {
 public:
  virtual ~MoveAcrossRecorder() = default;
  virtual void CopyBegins(const std::string& existing, const std::string& target,
                          const FileIdentity& identity) = 0;
};

// Which entries of a batch the batch will want the date taken of: told to services that read
// ahead of the batch, asked from their own threads, so it changes nothing and keeps no state.
class DatesWanted {
 public:
  virtual ~DatesWanted() = default;
  virtual bool WantsDate(const std::string& path) const = 0;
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
  // Takes back a move this batch made from original to moved, for a group that cannot move
  // whole: the file goes back to original, and a move still pending loses its copy while its
  // source stays. The default moves it back.
  virtual MoveOutcome TakeBack(const std::string& moved, const std::string& original) {
    return Move(moved, original);
  }

  // The calls below serve what the command does beyond the window: copies, folders made on the
  // way to a new name, and duplicates told from collisions. A service that has none refuses
  // them; a service that wraps another passes each call on.

  // Copies existing to target, a new file with the same bytes, stamps, permission bits and
  // extended attributes, named only once its whole content is there, never over an existing
  // file; the source is never changed. An error no later copy gets past either (the target's
  // file system is full) raises an Exception, once the partial copy is gone.
  virtual MoveOutcome Copy(const std::string& existing, const std::string& target);
  // The size and last-write stamp of the file at path; none when nothing can be read there.
  virtual std::optional<FileIdentity> IdentityOf(const std::string& path);
  // Removes the file at path while it still has identity: a copy its group could not keep, or
  // one an undo takes back. Refused, changing nothing, when it has changed or is gone.
  virtual MoveOutcome RemoveIfUnchanged(const std::string& path, const FileIdentity& identity);
  // Makes the folder path, whose parent folder exists, with the mode the system gives a new
  // folder. TargetExists when something stands there already.
  virtual MoveOutcome MakeFolder(const std::string& path);
  // Removes the folder at path when it holds nothing; true when it is gone.
  virtual bool RemoveFolderIfEmpty(const std::string& path);
  // Removes what a copy toward target that was killed half way left behind, if anything.
  virtual void ClearLeftovers(const std::string& target);
  virtual PathKind KindOf(const std::string& path);
  // Whether the files at a and b hold the same bytes (their sizes first); no value when they
  // cannot be compared, whyNot then saying why.
  virtual std::optional<bool> SameContent(const std::string& a, const std::string& b,
                                          std::string& whyNot);

  // Moves across file systems leave their sources in rounds. The pending moves made since the
  // last EndGroup are one group: their sources leave together when the round is settled, or
  // none does and every copy goes again. True when the group has a move pending, whose outcome
  // SettleMoves gives later. Pending moves that no EndGroup takes (an undo's) leave each on its
  // own, and a source of theirs that cannot leave stays beside its copy, which is told as a
  // notice.
  virtual bool EndGroup() { return false; }
  // Settles the pending moves of every group ended so far, once their round is due, or at once
  // where all: makes their copies durable, then lets their sources go or takes their groups
  // back. The batch asks between two groups, and before it ends.
  virtual Settlement SettleMoves(bool all);
  // Who is told of each move across file systems before its copy is begun; none to tell nobody.
  // Services that make no such moves have no one to tell.
  virtual void RecordMovesAcrossWith(MoveAcrossRecorder* recorder);

  // A batch over list begins, and opens its entries in order. Services may look at the entries
  // ahead of their turn, from threads of their own that read list (const) until EndBatch, as
  // long as every answer stays the one the entry would get in its turn; dates, when given, tells
  // which entries the batch will ask the date taken of (OpenedFile::TakenAt), and lives until
  // EndBatch. A service that wraps another passes the call on.
  virtual void BeginBatch(const BatchList& list, const DatesWanted* dates) = 0;
  // The batch is over, run to its end or stopped by an error. Services that keep something from
  // one entry to the next (a folder resolved once for a run of its files) let it go, so that the
  // next batch finds every path anew. A service that wraps another passes the call on. A batch
  // run to its end says so before it empties its list.
  virtual void EndBatch() = 0;
};

}  // namespace velmora
