#pragma once

#include "core/ports/batch_list.h"
#include "core/ports/file_copying.h"
#include "core/ports/file_moving.h"
#include "core/ports/file_opening.h"
#include "core/ports/folder_making.h"
#include "core/ports/opened_file.h"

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

// The file system as the batch uses it, by the abilities a service has. Every service opens files
// and moves them; copies and folders are the command's, and a service without them answers null.
// The abilities a service has stay the same for its life, so a caller may keep them. A service
// that wraps another (the journal's, a dry run's) gives the other's ability where it adds nothing
// to it, and implements whole the ones it does add to: no call can fall through unforwarded.
class FileServices {
 public:
  virtual ~FileServices() = default;
  virtual FileOpening& Opening() = 0;
  virtual FileMoving& Moving() = 0;
  virtual FileCopying* Copying() = 0;
  virtual FolderMaking* Folders() = 0;

  // A batch over list begins, and opens its entries in order. Services may look at the entries
  // ahead of their turn, from threads of their own that read list (const) until EndBatch, as
  // long as every answer stays the one the entry would get in its turn; dates, when given, tells
  // which entries the batch will ask the date taken of (OpenedFile::TakenAt), and lives until
  // EndBatch.
  virtual void BeginBatch(const BatchList& list, const DatesWanted* dates) = 0;
  // The batch is over, run to its end or stopped by an error. Services that keep something from
  // one entry to the next (a folder resolved once for a run of its files) let it go, so that the
  // next batch finds every path anew. A batch run to its end says so before it empties its list.
  virtual void EndBatch() = 0;
};

// The copies of files, or, for a service without them, an ability that refuses every copy and
// every removal as not available in this build and compares nothing.
FileCopying& CopyingOf(FileServices& files);
// The folders of files, or, for a service without them, an ability that makes none, removes
// none, and sees every path as other than a folder.
FolderMaking& FoldersOf(FileServices& files);

}  // namespace velmora
