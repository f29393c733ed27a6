/*
 * Dates each member of a file group by trying the configured date sources in order and returning
 * the first that gives a date. The source list is fixed at construction: the settings' own list,
 * else Metadata when a photo reader is present, else the one stamp the settings choose.
 * FindTakeoutJsons attaches each member's Takeout JSON to its group before any dating. After a
 * group moves, Moved records where its JSONs went, so that later groups borrowing them read them
 * there. Lists and BorrowedJson share the names_ buffer, which each call clears before querying
 * the folder entries.
 */
#include "core/batch/member_dates.h"

#include <algorithm>

#include "core/errors/exception.h"
#include "core/stamps/photo_date.h"
#include "core/stamps/stamp_date_serial.h"
#include "core/stamps/stamp_fields_text.h"
#include "core/taken/name_date.h"
#include "core/taken/takeout_date_service.h"
#include "core/taken/takeout_names.h"

namespace velmora {

namespace {

// The reasons of the sources that find nothing to read.
constexpr char kNoCreationStamp[] = "the file system records no creation time for this file";
constexpr char kNoTakeoutJson[] = "no Takeout JSON of it in its folder";
constexpr char kNoDateInName[] = "no date in its name";
constexpr char kNotInThisBuild[] = "not read in this build";

bool Names(const std::vector<DateSource>& sources, DateSource source) {
  return std::find(sources.begin(), sources.end(), source) != sources.end();
}

// Example: with no sources in the settings, no photo reader and Stamp set to Creation, the list is
// {Creation} alone.
std::vector<DateSource> SourcesOf(const BatchSettings& settings, const BatchServices& services) {
  if (!settings.DateSources.empty()) {
    return settings.DateSources;
  }
  if (services.Photos != nullptr) {
    return {DateSource::Metadata};
  }
  return {settings.Stamp == StampChoice::Creation ? DateSource::Creation : DateSource::LastWrite};
}

}  // namespace

bool MemberDates::ReadsTakeout(const BatchSettings& settings, const BatchServices& services) {
  return services.Takeout != nullptr && services.Entries != nullptr &&
         Names(SourcesOf(settings, services), DateSource::Takeout);
}

MemberDates::MemberDates(const BatchSettings& settings, const BatchServices& services,
                         const ExtensionList& listed)
    : services_(services), listed_(listed), sources_(SourcesOf(settings, services)) {
  // Metadata named without a photo reader is not dropped from sources_; FromSource then reports it
  // as not read in this build.
  readsMetadata_ = services.Photos != nullptr && Names(sources_, DateSource::Metadata);
  readsTakeout_ = ReadsTakeout(settings, services);
  stamps_.Creation = Names(sources_, DateSource::Creation);
  stamps_.LastWrite = Names(sources_, DateSource::LastWrite);
  // Afterwards at least one of the two stamps is chosen: sources {Name} with Stamp LastWrite leave
  // LastWrite true.
  if (!stamps_.Creation && !stamps_.LastWrite) {
    // No date comes from a stamp, but the chosen one is made as it always was.
    (settings.Stamp == StampChoice::Creation ? stamps_.Creation : stamps_.LastWrite) = true;
  }
}

// The prefix query can also return longer names that begin with name, so the exact name is looked
// for among them.
bool MemberDates::Lists(const std::string& folder, const std::string& name) {
  names_.clear();
  services_.Entries->NamesBeginningWith(folder, name, listed_, names_);
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void MemberDates::FindTakeoutJsons(FileGroup& group, const TakenFiles& taken) {
  if (!readsTakeout_) {
    return;
  }
  const std::size_t members = group.Members.size();
  for (std::size_t member = 0; member < members; ++member) {
    // For each member, the first candidate JSON that is listed and not taken by another group is
    // the one attached.
    const std::string name = group.Stem + group.Members[member];
    for (const TakeoutJsonCandidate& json : TakeoutJsonNamesOf(name)) {
      const std::string path = group.Folder + json.Name;
      // A path already claimed in taken belongs to another group and is passed over.
      if (taken.count(path) != 0 || !Lists(group.Folder, json.Name)) {
        continue;
      }
      bool inGroup = false;
      for (std::size_t index = 0; index < group.Size() && !inGroup; ++index) {
        inGroup = group.PathOf(index) == path;
      }
      // A JSON that is already a file of the group is not added a second time, but it still ends
      // the search for this member.
      if (!inGroup) {
        // The companion's suffix is the member's suffix plus the Takeout suffix of its form, and
        // it records the member index that FromTakeout looks up.
        group.Named.push_back(FileGroup::NamedCompanion{
            json.Name, group.Members[member] + std::string(TakeoutJsonSuffix(json.Form)), member});
      }
      break;
    }
  }
}

std::optional<DateSerial> MemberDates::DateOf(const FileGroup& group, std::size_t member,
                                              const FileDateTimes& stamps, OpenedFile* file,
                                              std::string& whyNot) {
  whyNot.clear();
  for (const DateSource source : sources_) {
    reason_.clear();
    if (std::optional<DateSerial> date = FromSource(source, group, member, stamps, file, reason_)) {
      lastSource_ = source;
      // lastJson_ keeps a name only while the date came from a Takeout JSON; FromTakeout sets it
      // only on success.
      if (source != DateSource::Takeout) {
        lastJson_.clear();
      }
      return date;
    }
    // With one source the reason stands alone; with several, each failed source adds its word and
    // reason, joined by "; ".
    if (sources_.size() == 1) {
      whyNot = reason_;
      break;
    }
    if (!whyNot.empty()) {
      whyNot += "; ";
    }
    whyNot += DateSourceWord(source);
    whyNot += ": ";
    whyNot += reason_;
  }
  return std::nullopt;
}

std::optional<DateSerial> MemberDates::FromSource(DateSource source, const FileGroup& group,
                                                  std::size_t member, const FileDateTimes& stamps,
                                                  OpenedFile* file, std::string& whyNot) {
  switch (source) {
    case DateSource::Metadata:
      if (!readsMetadata_) {
        whyNot = kNotInThisBuild;
        return std::nullopt;
      }
      return GetPhotoDate(group.PathOf(member), file, *services_.Photos, whyNot);
    case DateSource::Takeout:
      return FromTakeout(group, member, whyNot);
    case DateSource::Name:
      if (const std::optional<LocalStampFields> fields =
              DateInName(group.Stem + group.Members[member])) {
        // Only fields that form a date and time are given.
        return MakeStampDateSerial(*fields);
      }
      whyNot = kNoDateInName;
      return std::nullopt;
    // The last-write stamp always yields a value, so any source listed after LastWrite is never
    // reached.
    case DateSource::LastWrite:
      return stamps.LastWrite;
    case DateSource::Creation:
      if (!stamps.Creation) {
        whyNot = kNoCreationStamp;
      }
      return stamps.Creation;
  }
  // Reached only for a source value outside the enumerators handled above.
  return std::nullopt;
}

std::optional<DateSerial> MemberDates::FromTakeout(const FileGroup& group, std::size_t member,
                                                   std::string& whyNot) {
  if (!readsTakeout_) {
    whyNot = kNotInThisBuild;
    return std::nullopt;
  }
  std::string json;
  // A JSON that FindTakeoutJsons attached to this member comes first; only when there is none is
  // one borrowed.
  for (const FileGroup::NamedCompanion& named : group.Named) {
    if (named.Member == member) {
      json = named.Name;
      break;
    }
  }
  if (json.empty()) {
    json = BorrowedJson(group, member);
  }
  if (json.empty()) {
    whyNot = kNoTakeoutJson;
    return std::nullopt;
  }
  const std::string path = group.Folder + json;
  std::optional<LocalStampFields> fields;
  // A JSON an earlier group took along is read where it went; in a dry run, which moves
  // nothing, it is still where it was.
  const auto moved = movedJsons_.find(path);
  // The new path is read first; if that read fails, as in a dry run, the JSON is read at its old
  // path.
  if (moved != movedJsons_.end()) {
    fields = services_.Takeout->TakenAt(moved->second, whyNot);
  }
  if (!fields) {
    fields = services_.Takeout->TakenAt(path, whyNot);
  }
  if (!fields) {
    whyNot = json + ": " + whyNot;
    return std::nullopt;
  }
  // MakeStampDateSerial raises EConvertError for fields outside a valid date and time; that error
  // becomes this source's reason.
  try {
    const DateSerial date = MakeStampDateSerial(*fields);
    lastJson_ = json;
    return date;
  } catch (const EConvertError& error) {
    whyNot = json + ": its photoTakenTime, " + StampFieldsText(*fields) +
             ", is no valid date and time (" + error.Message() + ")";
    return std::nullopt;
  }
}

std::string MemberDates::BorrowedJson(const FileGroup& group, std::size_t member) {
  const std::string name = group.Stem + group.Members[member];
  // An edited copy takes the JSON of its original, the first listed candidate; without one it gets
  // none and is not checked as a motion photo.
  if (const std::optional<std::string> original = OriginalOfEditedCopy(name)) {
    for (const TakeoutJsonCandidate& json : TakeoutJsonNamesOf(*original)) {
      if (Lists(group.Folder, json.Name)) {
        return json.Name;
      }
    }
    return {};
  }
  if (!IsMotionPhotoVideo(name)) {
    return {};
  }
  // The JSONs of a motion photo start with the stem and a dot, so only those names are listed and
  // checked.
  names_.clear();
  services_.Entries->NamesBeginningWith(group.Folder, group.Stem + '.', listed_, names_);
  for (const std::string& json : names_) {
    if (IsJsonOfMotionPicture(json, name)) {
      return json;
    }
  }
  return {};
}

void MemberDates::Moved(const FileGroup& group, const std::vector<GroupFileOutcome>& outcomes) {
  if (group.Named.empty()) {
    return;  // no JSON went with it
  }
  // The attached JSONs follow the members and sidecars in the group's order; they are keyed by old
  // path, the same Folder + name key that FromTakeout builds.
  const std::size_t first = group.Members.size() + group.Sidecars.size();
  for (std::size_t index = first; index < group.Size() && index < outcomes.size(); ++index) {
    if (outcomes[index].Moved) {
      movedJsons_[group.PathOf(index)] = outcomes[index].NewPath;
    }
  }
}

}  // namespace velmora
