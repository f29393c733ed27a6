#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/batch/earlier_names.h"
#include "core/batch/extension_list.h"
#include "core/batch/group_move.h"
#include "core/datetime/date_shift.h"
#include "core/naming/naming_context.h"
#include "core/path/path_split.h"
#include "core/ports/batch_list.h"
#include "core/ports/file_services.h"
#include "core/ports/folder_entries.h"
#include "core/ports/photo_date_service.h"
#include "core/stamps/stamp_choice.h"
#include "core/taken/date_source.h"

namespace velmora {

class TakeoutDateService;

// What the batch reads from the window (or the command's options). Nothing changes them while a
// batch runs, so one snapshot stands for reading the controls anew at every entry.
struct BatchSettings {
  std::string Pattern = "yyyymmddhhnnss";
  StampChoice Stamp = StampChoice::LastWrite;
  ExtensionList Extensions = {"bmp", "jpg", "png"};  // without the dot, case for case
  // The extensions of the files that follow the file of their stem to its new name (without the
  // dot, case for case): STEM.S and STEM.EXT.S go with STEM.EXT. None for the window.
  std::vector<std::string> Sidecars;
  // The files of a folder that share a stem and have an extension of the list take one name.
  bool Pair = false;
  // Where the new names go: a folder part (its last delimiter included) that exists, in place of
  // each file's own folder; empty for each file's own.
  std::string TargetFolder;
  // How a group reaches its new names: a taken name, copies, folders made on the way.
  GroupMoveRules Moves;
  // Where a file's date comes from, tried in this order until one gives it (MemberDates); none
  // for the chosen stamp alone, as the window names files.
  std::vector<DateSource> DateSources;
  // What every date is moved by before it is written through the pattern: none for the window.
  DateShift Shift;
};

// Told about every entry as the batch goes; the window ignores it, the command prints from it.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  virtual void Renamed(const std::string& path, const std::string& newPath) = 0;
  // A matching file that keeps its name: the move was refused, or the file could not be read.
  virtual void Kept(const std::string& path, const std::string& reason) = 0;
  // An entry whose extension matches no item.
  virtual void PassedOver(const std::string& path) = 0;
  // With date sources in the settings, before its group's files are told of: the file whose date
  // names the group, the source that gave it, and for a Takeout JSON the JSON's name.
  virtual void DatedBy(const std::string& /*path*/, DateSource /*source*/,
                       const std::string& /*json*/) {}
  // A sidecar that fits the file at path (STEM.xmp fits STEM.jpg and STEM.png alike) went with
  // takenBy, a file of the same stem that came before it.
  virtual void SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                                  const std::string& takenBy);
  // An entry of the list is done with, whatever became of it and of the files that went with it
  // (each told of above, once); an entry that went with an earlier one is told of only here.
  virtual void EntryHandled() {}
};

struct BatchSummary {
  std::size_t Renamed = 0;
  std::size_t Kept = 0;
  std::size_t PassedOver = 0;
};

// What the batch reaches beyond the list.
struct BatchServices {
  FileServices& Files;
  // Dates taken: a matching file is named after the moment it was taken instead of the chosen
  // stamp. None to name after the stamp.
  PhotoDateService* Photos = nullptr;
  // The folders' names, for sidecars and pairs; needed when the settings ask for either, and for
  // Takeout JSONs.
  FolderEntries* Entries = nullptr;
  // The dates of Takeout JSONs, for the settings' DateSource::Takeout; none to read none.
  TakeoutDateService* Takeout = nullptr;
  // The new names of earlier batches: a sidecar, or with pairs a member, whose stem took one
  // follows it there instead of being named after a date. None for a batch of its own.
  const EarlierNames* Earlier = nullptr;
};

// Runs the batch over every entry of list, in order, and empties the list at the end. An error
// (EConvertError for a stamp outside years 1 to 9999, of any entry) leaves at once and keeps the
// list whole; the entries before it stay processed. The caller shows the error.
//
// Each matching entry is planned as a group (FileGroup: the entry, its pair's other files, their
// sidecars and Takeout JSONs), named after one date, then moved as one (GroupMove). A group moved
// to another file system waits for its round (FileServices::SettleMoves, asked after every group
// and before the end, and first when an error ends the batch): it is told of once its sources
// have left, or as kept when one of them could not and the group was taken back, so no file is
// told of twice. The file-system stamps of every member are read first, under the error rule
// above. With date sources, a file without a usable date keeps its name; a group takes the date
// of its first member that has one, its pictures before its videos, then in byte order of their
// names. The date is then moved by the settings' shift; one that falls outside years 1 to 9999
// keeps the group's names. A file that went with an earlier group is not handled again when the
// list reaches it. A companion whose stem took a new name in an earlier batch (services.Earlier)
// takes that stem, with its own sidecars, as its group.
BatchSummary RunRenameBatch(BatchList& list, const BatchSettings& settings,
                            const BatchServices& services, const NamingContext& naming,
                            PathSyntax syntax, BatchObserver* observer = nullptr);

// The batch with the file services alone: the window's.
BatchSummary RunRenameBatch(BatchList& list, const BatchSettings& settings, FileServices& files,
                            const NamingContext& naming, PathSyntax syntax,
                            BatchObserver* observer = nullptr, PhotoDateService* photos = nullptr);

}  // namespace velmora
