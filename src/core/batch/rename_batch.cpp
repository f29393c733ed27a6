#include "core/batch/rename_batch.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/batch/file_group.h"
#include "core/batch/get_file_date_times.h"
#include "core/batch/media_kind.h"
#include "core/batch/photo_date.h"
#include "core/naming/format_date_serial.h"

namespace velmora {

namespace {

// The reason given for a file named after its creation stamp when it has none.
constexpr char kNoCreationStamp[] = "the file system records no creation time for this file";

bool MatchesAnExtension(std::string_view extensionPart,
                        const std::vector<std::string>& extensions) {
  // Case for case and byte for byte: the part is "." followed by the item, or it is no match.
  if (extensionPart.empty() || extensionPart.front() != '.') {
    return false;
  }
  const std::string_view afterDot = extensionPart.substr(1);
  for (const std::string& item : extensions) {
    if (afterDot == item) {
      return true;
    }
  }
  return false;
}

// The entries whose date taken the batch reads: those with an extension of the list, when it
// reads dates at all. Only constant settings are looked at, so services may ask from any thread.
class EntryDates final : public DatesWanted {
 public:
  EntryDates(const BatchSettings& settings, PathSyntax syntax, const SystemLocale& locale)
      : extensions_(settings.Extensions), syntax_(syntax), locale_(locale) {}
  bool WantsDate(const std::string& path) const override {
    return MatchesAnExtension(ExtensionPart(path, syntax_, locale_), extensions_);
  }

 private:
  const std::vector<std::string>& extensions_;
  const PathSyntax syntax_;
  const SystemLocale& locale_;
};

// Tells the file services that the batch is over, however it ends.
class BatchEnd {
 public:
  explicit BatchEnd(FileServices& files) : files_(files) {}
  ~BatchEnd() { Now(); }
  BatchEnd(const BatchEnd&) = delete;
  BatchEnd& operator=(const BatchEnd&) = delete;

  void Now() {
    if (!ended_) {
      ended_ = true;
      files_.EndBatch();
    }
  }

 private:
  FileServices& files_;
  bool ended_ = false;
};

// One batch's way through its list: each entry is planned as a group, then moved as one.
class BatchRun {
 public:
  BatchRun(const BatchSettings& settings, const BatchServices& services,
           const NamingContext& naming, PathSyntax syntax, BatchObserver* observer)
      : settings_(settings),
        services_(services),
        naming_(naming),
        syntax_(syntax),
        observer_(observer),
        rules_{settings.Extensions, settings.Sidecars, settings.Pair},
        withCompanions_(services.Entries != nullptr &&
                        (!settings.Sidecars.empty() || settings.Pair)),
        keepOpen_(services.Photos != nullptr),
        move_(services.Files, settings.Moves, syntax, naming.Locale) {}

  // Finds the entries of list that are sidecars of other entries, before the first is handled.
  void FindListedSidecars(const BatchList& list);
  void Handle(const std::string& path);
  // Tells of the entries whose telling waited for the end: sidecars that no file took along.
  void Finish();
  const BatchSummary& Summary() const { return summary_; }

 private:
  // The stamps of member of the group at hand, whose file is path. With dates taken its file
  // stays open in opened_ until CloseMembers, for the date to be read through it.
  std::optional<FileDateTimes> ReadStamps(const std::string& path, OpenTurn turn,
                                          std::size_t member);
  void CloseMembers();
  // The group's other members' stamps, read as the entry's were. False when one cannot be
  // read: the group then keeps its names.
  bool ReadMemberStamps();
  // The date the group is named after, or none; reasons_ holds each member's reason then.
  std::optional<DateSerial> GroupDate();
  std::optional<DateSerial> MemberDate(std::size_t member);
  void MoveGroup(const DateSerial& date);
  void TellKept(std::size_t index, const std::string& reason);
  // Of file index of the group that move_ moved last.
  void TellRenamed(std::size_t index, const std::string& newPath);
  void TellOutcomes(const std::vector<GroupFileOutcome>& outcomes);
  void TakeCompanions();
  // Tells of the sidecars that fit the group at hand but went with an earlier file.
  void TellShared();

  const BatchSettings& settings_;
  const BatchServices& services_;
  const NamingContext& naming_;
  const PathSyntax syntax_;
  BatchObserver* const observer_;
  const CompanionRules rules_;
  const bool withCompanions_;
  const bool keepOpen_;  // the members' files stay open until their group's date is chosen
  GroupMove move_;
  BatchSummary summary_;

  // The entry at hand, kept from entry to entry so that their storage is reused.
  FileGroup group_;
  std::vector<std::optional<FileDateTimes>> stamps_;  // by member
  std::vector<std::unique_ptr<OpenedFile>> opened_;   // by member, with dates taken
  std::vector<std::string> reasons_;                  // by member: why it has no date
  std::vector<std::size_t> order_;                    // the members in the order of their dates
  std::string newBase_;                               // the group's new folder and stem
  std::string told_;                                  // the path of the file told of
  // Files that went with a group other than their own entry's, moved or kept with it: a later
  // entry of the list that names one is done with, and no later group takes one along.
  TakenFiles taken_;
  std::vector<std::string> shared_;  // the sidecars of the group at hand that went with another
  // Entries with an extension of both lists that are sidecars of other entries: each goes with
  // its file, as a sidecar entry does, wherever the two stand in the list.
  std::unordered_set<std::string> listedSidecars_;
  // Entries with a sidecar's extension and none of the list's, told of as passed over at the end
  // unless a file took them along meanwhile (a sidecar listed before its file).
  std::vector<std::string> sidecarEntries_;
};

void BatchRun::Handle(const std::string& path) {
  if (!taken_.empty() && taken_.count(path) != 0) {
    return;
  }
  // Whatever way the entry is done with, no file of its group stays open past it.
  struct MembersClose {
    BatchRun& Run;
    ~MembersClose() { Run.CloseMembers(); }
  } close{*this};
  // Every listed file is opened and its stamps made before the extension test, so a stamp that
  // no date can hold ends the batch even for a file that would keep its name.
  stamps_.resize(1);
  reasons_.resize(1);
  reasons_[0].clear();
  stamps_[0] = ReadStamps(path, OpenTurn::InTurn, 0);

  const std::string_view extensionPart = ExtensionPart(path, syntax_, naming_.Locale);
  if (!MatchesAnExtension(extensionPart, settings_.Extensions) ||
      (!listedSidecars_.empty() && listedSidecars_.count(path) != 0)) {
    if (withCompanions_ && MatchesAnExtension(extensionPart, settings_.Sidecars)) {
      sidecarEntries_.push_back(path);
      return;
    }
    ++summary_.PassedOver;
    if (observer_ != nullptr) {
      observer_->PassedOver(path);
    }
    return;
  }

  const std::string_view folder = FolderPart(path, syntax_, naming_.Locale);
  group_.Folder.assign(folder);
  group_.Stem.assign(path, folder.size(), path.size() - folder.size() - extensionPart.size());
  group_.Members.resize(1);
  group_.Members[0].assign(extensionPart);
  group_.Sidecars.clear();
  if (!stamps_[0]) {
    // A file that cannot be read has no group: what went with it stays for a later entry.
    TellKept(0, reasons_[0]);
    return;
  }
  if (withCompanions_) {
    shared_.clear();
    FindCompanions(group_, rules_, *services_.Entries, taken_, &shared_);
    TellShared();
  }
  if (!ReadMemberStamps()) {
    TakeCompanions();
    return;
  }
  const std::optional<DateSerial> date = GroupDate();
  // Closed before any of them moves, as a file the window opens is closed before its move.
  CloseMembers();
  if (!date) {
    // Each member keeps its name with its own reason, each sidecar with the first member's.
    for (std::size_t index = 0; index < group_.Size(); ++index) {
      TellKept(index, index < group_.Members.size() ? reasons_[index] : reasons_[order_.front()]);
    }
    TakeCompanions();
    return;
  }
  MoveGroup(*date);
  TakeCompanions();
}

std::optional<FileDateTimes> BatchRun::ReadStamps(const std::string& path, OpenTurn turn,
                                                  std::size_t member) {
  if (!keepOpen_) {
    return GetFileDateTimes(path, services_.Files, settings_.Stamp, turn, reasons_[member]);
  }
  opened_.resize(std::max(opened_.size(), member + 1));
  return GetFileDateTimes(path, services_.Files, settings_.Stamp, turn, reasons_[member],
                          opened_[member]);
}

void BatchRun::CloseMembers() {
  for (std::unique_ptr<OpenedFile>& file : opened_) {
    file.reset();
  }
}

bool BatchRun::ReadMemberStamps() {
  const std::size_t members = group_.Members.size();
  stamps_.resize(members);
  reasons_.resize(members);
  for (std::size_t member = 1; member < members; ++member) {
    reasons_[member].clear();
    stamps_[member] = ReadStamps(group_.PathOf(member), OpenTurn::OutOfTurn, member);
    if (!stamps_[member]) {
      const std::string together = "kept with its group, as " + group_.PathOf(member) +
                                   " cannot be read (" + reasons_[member] + ")";
      for (std::size_t index = 0; index < group_.Size(); ++index) {
        TellKept(index, index == member ? reasons_[member] : together);
      }
      return false;
    }
  }
  return true;
}

std::optional<DateSerial> BatchRun::GroupDate() {
  order_.resize(group_.Members.size());
  for (std::size_t member = 0; member < order_.size(); ++member) {
    order_[member] = member;
  }
  // Pictures before videos: a Live Photo's picture holds the shutter's second, its video starts
  // earlier. Then byte order of the names, which share their stem.
  std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
    const bool videoA = IsVideoExtension(group_.Members[a]);
    const bool videoB = IsVideoExtension(group_.Members[b]);
    return videoA != videoB ? videoB : group_.Members[a] < group_.Members[b];
  });
  for (const std::size_t member : order_) {
    if (std::optional<DateSerial> date = MemberDate(member)) {
      return date;
    }
  }
  return std::nullopt;
}

std::optional<DateSerial> BatchRun::MemberDate(std::size_t member) {
  if (services_.Photos != nullptr) {
    reasons_[member].clear();
    OpenedFile* file = member < opened_.size() ? opened_[member].get() : nullptr;
    return GetPhotoDate(group_.PathOf(member), file, *services_.Photos, reasons_[member]);
  }
  const FileDateTimes& stamps = *stamps_[member];
  std::optional<DateSerial> chosen =
      settings_.Stamp == StampChoice::Creation ? stamps.Creation : stamps.LastWrite;
  if (!chosen) {
    reasons_[member] = kNoCreationStamp;
  }
  return chosen;
}

void BatchRun::MoveGroup(const DateSerial& date) {
  // The new path is used as it comes: a folder delimiter in the formatted text leads into a
  // subfolder, and whatever the file system refuses is a refused move.
  const std::string& base = settings_.TargetFolder.empty() ? group_.Folder : settings_.TargetFolder;
  newBase_.assign(base);
  newBase_ += FormatDateSerial(settings_.Pattern, date, naming_);
  if (withCompanions_) {
    // A folder's names are read before this batch moves files in, or a later entry there would
    // take them for its own companions.
    // A suffix holds no folder delimiter: the stem's folder is every file's.
    const std::string_view into = FolderPart(newBase_, syntax_, naming_.Locale);
    if (into != group_.Folder) {
      services_.Entries->ReadBeforeMovesInto(into, rules_.Companions);
    }
  }
  try {
    TellOutcomes(move_.Move(group_, newBase_, base.size()));
  } catch (...) {
    // The files that could not be put back before the error stay where they went.
    const std::vector<GroupFileOutcome>& outcomes = move_.Outcomes();
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
      if (outcomes[index].Moved) {
        TellRenamed(index, outcomes[index].NewPath);
      }
    }
    throw;
  }
}

void BatchRun::TellOutcomes(const std::vector<GroupFileOutcome>& outcomes) {
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    if (outcomes[index].Moved) {
      TellRenamed(index, outcomes[index].NewPath);
    } else {
      TellKept(index, outcomes[index].WhyNot);
    }
  }
}

void BatchRun::TellKept(std::size_t index, const std::string& reason) {
  ++summary_.Kept;
  if (observer_ != nullptr) {
    group_.AssignPathOf(index, told_);
    observer_->Kept(told_, reason);
  }
}

void BatchRun::TellRenamed(std::size_t index, const std::string& newPath) {
  ++summary_.Renamed;
  if (observer_ != nullptr) {
    observer_->Renamed(move_.PathOf(index), newPath);
  }
}

void BatchRun::TakeCompanions() {
  for (std::size_t index = 1; index < group_.Size(); ++index) {
    taken_.try_emplace(group_.PathOf(index), group_.PathOf(0));
  }
}

void BatchRun::TellShared() {
  for (const std::string& sidecar : shared_) {
    const std::string& takenBy = taken_.at(sidecar);
    bool member = false;  // the group's own file, listed twice
    for (std::size_t index = 0; index < group_.Members.size() && !member; ++index) {
      member = group_.PathOf(index) == takenBy;
    }
    if (!member && observer_ != nullptr) {
      observer_->SidecarTakenBefore(group_.PathOf(0), sidecar, takenBy);
    }
  }
}

void BatchRun::FindListedSidecars(const BatchList& list) {
  // Only an extension of both lists makes an entry that matches the list another's sidecar.
  std::vector<std::string> both;
  for (const std::string& extension : settings_.Extensions) {
    if (std::find(settings_.Sidecars.begin(), settings_.Sidecars.end(), extension) !=
        settings_.Sidecars.end()) {
      both.push_back(extension);
    }
  }
  if (!withCompanions_ || both.empty()) {
    return;
  }
  std::unordered_set<std::string> candidates;
  const std::size_t count = list.Count();
  for (std::size_t index = 0; index < count; ++index) {
    std::string path = list.Entry(index);
    if (MatchesAnExtension(ExtensionPart(path, syntax_, naming_.Locale), both)) {
      candidates.insert(std::move(path));
    }
  }
  if (candidates.empty()) {
    return;
  }
  // STEM.S goes with STEM.EXT, and so does STEM.EXT.S, for EXT of the list and S of both.
  std::string sidecar;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string path = list.Entry(index);
    const std::string_view extensionPart = ExtensionPart(path, syntax_, naming_.Locale);
    if (!MatchesAnExtension(extensionPart, settings_.Extensions)) {
      continue;
    }
    const std::string_view stem =
        std::string_view(path).substr(0, path.size() - extensionPart.size());
    for (const std::string& extension : both) {
      for (const std::string_view before : {stem, std::string_view(path)}) {
        sidecar.assign(before);
        sidecar += '.';
        sidecar += extension;
        if (sidecar != path && candidates.count(sidecar) != 0) {
          listedSidecars_.insert(sidecar);
        }
      }
    }
  }
}

void BatchRun::Finish() {
  for (const std::string& path : sidecarEntries_) {
    if (taken_.count(path) == 0) {
      ++summary_.PassedOver;
      if (observer_ != nullptr) {
        observer_->PassedOver(path);
      }
    }
  }
  sidecarEntries_.clear();
}

}  // namespace

void BatchObserver::SidecarTakenBefore(const std::string&, const std::string&, const std::string&) {
}

BatchSummary RunRenameBatch(BatchList& list, const BatchSettings& settings,
                            const BatchServices& services, const NamingContext& naming,
                            PathSyntax syntax, BatchObserver* observer) {
  // Asked by the services until their EndBatch, which end's destruction comes before its own.
  const EntryDates dates(settings, syntax, naming.Locale);
  BatchEnd end(services.Files);
  services.Files.BeginBatch(list, services.Photos != nullptr ? &dates : nullptr);
  BatchRun run(settings, services, naming, syntax, observer);
  run.FindListedSidecars(list);
  // The count is read once: it covers the entries an ended batch left and those just appended.
  const std::size_t count = list.Count();
  std::string path;  // kept from entry to entry, so that its storage is reused
  try {
    for (std::size_t index = 0; index < count; ++index) {
      list.AssignEntry(index, path);
      run.Handle(path);
      if (observer != nullptr) {
        observer->EntryHandled();
      }
    }
  } catch (...) {
    run.Finish();
    throw;
  }
  run.Finish();
  // Services that read the list ahead of the batch are done with it before it is emptied.
  end.Now();
  list.Clear();
  return run.Summary();
}

BatchSummary RunRenameBatch(BatchList& list, const BatchSettings& settings, FileServices& files,
                            const NamingContext& naming, PathSyntax syntax, BatchObserver* observer,
                            PhotoDateService* photos) {
  return RunRenameBatch(list, settings, BatchServices{files, photos, nullptr}, naming, syntax,
                        observer);
}

}  // namespace velmora
