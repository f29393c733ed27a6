#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/batch/file_group.h"
#include "core/batch/group_move.h"
#include "core/batch/rename_batch.h"
#include "core/datetime/date_serial.h"
#include "core/stamps/get_file_date_times.h"
#include "core/taken/date_source.h"

namespace velmora {

// The date each member of a group is named after: the first that one of the batch's sources
// gives, tried in their order. The sources are the settings' (BatchSettings::DateSources); with
// none, the metadata where the services read dates taken, else the chosen stamp, as the window
// names files. A source the services lack gives no date.
//
// A Takeout JSON gives its date to its own file, to an edited copy of that file (which Takeout
// gives none) and to a Motion Photo's video beside its picture; only its own file takes it along
// to the new name, in its form (NEW.EXT.json, NEW.EXT.supplemental-metadata.json), as a sidecar
// follows its file. JSONs are found in the folder entries, whose listings then keep the names
// ending in ".json" (kJsonExtension).
class MemberDates {
 public:
  // The extension a batch that reads Takeout JSONs adds to those its folder listings keep.
  static constexpr const char* kJsonExtension = "json";

  // Whether a batch of settings over services reads Takeout JSONs: the settings list them as a
  // source, and the services read them and the folders' names.
  static bool ReadsTakeout(const BatchSettings& settings, const BatchServices& services);

  // listed: the extensions the batch's folder listings keep, asked for with each look.
  MemberDates(const BatchSettings& settings, const BatchServices& services,
              const ExtensionList& listed);

  const std::vector<DateSource>& Sources() const { return sources_; }
  bool ReadsMetadata() const { return readsMetadata_; }
  bool ReadsTakeout() const { return readsTakeout_; }
  // The stamps that become date values: the chosen one, or those the sources name.
  StampsMade Stamps() const { return stamps_; }

  // Adds to group.Named the Takeout JSON of each member that its folder holds under a name of
  // its own (TakeoutJsonNamesOf), so that it follows the member: none that went with an earlier
  // group (taken) or that is a sidecar of the group already.
  void FindTakeoutJsons(FileGroup& group, const TakenFiles& taken);

  // The date member of group is named after, from its stamps, its file held open (null where
  // none is) and the services. None when no source gives one; whyNot then says why: the one
  // source's reason, or each source's after its word ("metadata: ...; takeout: ...").
  std::optional<DateSerial> DateOf(const FileGroup& group, std::size_t member,
                                   const FileDateTimes& stamps, OpenedFile* file,
                                   std::string& whyNot);
  // The source of the last date DateOf gave, and for a Takeout JSON, the JSON's name.
  DateSource LastSource() const { return lastSource_; }
  const std::string& LastJson() const { return lastJson_; }

  // The group moved as outcomes tell: a JSON of it that another file borrows later (an edited
  // copy's, a Motion Photo video's) is read where it went.
  void Moved(const FileGroup& group, const std::vector<GroupFileOutcome>& outcomes);

 private:
  std::optional<DateSerial> FromSource(DateSource source, const FileGroup& group,
                                       std::size_t member, const FileDateTimes& stamps,
                                       OpenedFile* file, std::string& whyNot);
  std::optional<DateSerial> FromTakeout(const FileGroup& group, std::size_t member,
                                        std::string& whyNot);
  // The JSON of another file that member takes its date from, by its name in the group's
  // folder; empty for none.
  std::string BorrowedJson(const FileGroup& group, std::size_t member);
  // Whether the folder lists a file named name.
  bool Lists(const std::string& folder, const std::string& name);

  const BatchServices& services_;
  const ExtensionList& listed_;
  std::vector<DateSource> sources_;
  StampsMade stamps_;
  bool readsMetadata_ = false;
  bool readsTakeout_ = false;
  DateSource lastSource_ = DateSource::LastWrite;
  std::string lastJson_;
  std::string reason_;              // of the source at hand
  std::vector<std::string> names_;  // of a look at a listing, its storage reused
  // The paths JSONs moved to, by the paths they had, for those read later by another file.
  std::unordered_map<std::string, std::string> movedJsons_;
};

}  // namespace velmora
