#include "core/batch/rename_batch.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/batch/file_group.h"
#include "core/batch/media_kind.h"
#include "core/batch/member_dates.h"
#include "core/errors/exception.h"
#include "core/naming/format_date_serial.h"
#include "core/stamps/get_file_date_times.h"
#include "core/stamps/stamp_fields_text.h"

namespace velmora {

namespace {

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

bool MatchesAnExtension(std::string_view extensionPart, const ExtensionList& extensions) {
  return !extensionPart.empty() && extensionPart.front() == '.' &&
         extensions.Holds(extensionPart.substr(1));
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
  const ExtensionList& extensions_;
  const PathSyntax syntax_;
  const SystemLocale& locale_;
};

// What the folder listings keep: the extensions of the companions, and a Takeout JSON's.
CompanionRules RulesFor(const BatchSettings& settings, const BatchServices& services) {
  CompanionRules rules(settings.Extensions, settings.Sidecars, settings.Pair);
  if (MemberDates::ReadsTakeout(settings, services)) {
    rules.Companions.Add(ExtensionList{MemberDates::kJsonExtension});
  }
  return rules;
}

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
        rules_(RulesFor(settings, services)),
        withCompanions_(services.Entries != nullptr &&
                        (!settings.Sidecars.empty() || settings.Pair)),
        dates_(settings, services, rules_.Companions),
        keepOpen_(dates_.ReadsMetadata()),
        move_(services.Files, settings.Moves, syntax, naming.Locale) {}

  // Finds the entries of list that are sidecars of other entries, before the first is handled.
  void FindListedSidecars(const BatchList& list);
  void Handle(const std::string& path);
  // Tells of the groups whose moves to another file system were settled since the last look,
  // or of every one at once where all. Raises the error that stops the batch when their round
  // could not be made durable.
  void TellSettled(bool all);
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
  // The date the group is named after, shifted, or none; reasons_ holds each member's reason then.
  std::optional<DateSerial> GroupDate();
  std::optional<DateSerial> MemberDate(std::size_t member);
  // The group's date moved by the settings' shift; none when it falls outside years 1 to 9999.
  std::optional<DateSerial> Shifted(const DateSerial& date);
  // An entry's extension part that makes it a file another entry takes along.
  bool IsCompanionEntry(std::string_view extensionPart) const;
  // The group at hand becomes the entry at path alone.
  void StartGroup(const std::string& path, std::string_view extensionPart);
  // Handles the entry at path as a companion of a file an earlier batch renamed, when it is one:
  // it goes to that file's new stem. False when it is none.
  bool FollowEarlier(const std::string& path, std::string_view extensionPart);
  void MoveGroup(const DateSerial& date);
  // Moves the group to newBase_ and each file's suffix; the first baseFolder bytes of newBase_
  // are a folder that exists. dated: newBase_ was made from the group's date.
  void MoveGroupTo(std::size_t baseFolder, bool dated);
  void TellKept(const FileGroup& group, std::size_t index, const std::string& reason);
  void TellKept(std::size_t index, const std::string& reason) { TellKept(group_, index, reason); }
  void TellRenamed(const FileGroup& group, std::size_t index, const std::string& newPath);
  void TellOutcomes(const FileGroup& group, const std::vector<GroupFileOutcome>& outcomes);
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
  MemberDates dates_;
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
  std::size_t datedBy_ = 0;                           // the member whose date names the group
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
  // Groups moved to another file system whose sources have not left yet, in the order they
  // moved, as the file services settle them: told of only once settled, so that no file is told
  // of as renamed and then as kept.
  struct WaitingGroup {
    FileGroup Group;
    std::vector<GroupFileOutcome> Outcomes;
  };
  std::deque<WaitingGroup> waiting_;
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
  if (services_.Earlier != nullptr && FollowEarlier(path, extensionPart)) {
    return;
  }
  if (!MatchesAnExtension(extensionPart, settings_.Extensions) ||
      (!listedSidecars_.empty() && listedSidecars_.count(path) != 0)) {
    if (IsCompanionEntry(extensionPart)) {
      sidecarEntries_.push_back(path);
      return;
    }
    ++summary_.PassedOver;
    if (observer_ != nullptr) {
      observer_->PassedOver(path);
    }
    return;
  }

  StartGroup(path, extensionPart);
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
  dates_.FindTakeoutJsons(group_, taken_);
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
    return GetFileDateTimes(path, services_.Files, dates_.Stamps(), turn, reasons_[member],
                            nullptr);
  }
  opened_.resize(std::max(opened_.size(), member + 1));
  return GetFileDateTimes(path, services_.Files, dates_.Stamps(), turn, reasons_[member],
                          &opened_[member]);
}

void BatchRun::StartGroup(const std::string& path, std::string_view extensionPart) {
  const std::string_view folder = FolderPart(path, syntax_, naming_.Locale);
  group_.Folder.assign(folder);
  group_.Stem.assign(path, folder.size(), path.size() - folder.size() - extensionPart.size());
  group_.Members.resize(1);
  group_.Members[0].assign(extensionPart);
  group_.Sidecars.clear();
  group_.Named.clear();
}

bool BatchRun::FollowEarlier(const std::string& path, std::string_view extensionPart) {
  // Only a file that would have gone with another follows it: a sidecar, or a member of a pair.
  const bool sidecar = withCompanions_ && MatchesAnExtension(extensionPart, settings_.Sidecars);
  const bool member = settings_.Pair && MatchesAnExtension(extensionPart, settings_.Extensions);
  if (!sidecar && !member) {
    return false;
  }
  const std::string_view newStem = services_.Earlier->FollowOf(
      std::string_view(path).substr(0, path.size() - extensionPart.size()), extensionPart);
  if (newStem.empty()) {
    return false;
  }
  StartGroup(path, extensionPart);
  if (!stamps_[0]) {
    TellKept(0, reasons_[0]);
    return true;
  }
  if (withCompanions_) {
    shared_.clear();
    FindCompanions(group_, rules_, *services_.Entries, taken_, &shared_);
    TellShared();
  }
  if (ReadMemberStamps()) {
    CloseMembers();
    newBase_.assign(newStem);
    MoveGroupTo(FolderPart(newBase_, syntax_, naming_.Locale).size(), false);
  }
  TakeCompanions();
  return true;
}

bool BatchRun::IsCompanionEntry(std::string_view extensionPart) const {
  return (withCompanions_ && MatchesAnExtension(extensionPart, settings_.Sidecars)) ||
         (dates_.ReadsTakeout() && extensionPart == ".json");
}

void BatchRun::CloseMembers() {
  for (std::unique_ptr<OpenedFile>& file : opened_) {
    file.reset();
  }
}

bool BatchRun::ReadMemberStamps() {
  const std::size_t members = group_.Members.size();
  if (members == 1) {
    return true;  // the entry's own, read already
  }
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
  if (order_.size() > 1) {
    std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
      const bool videoA = IsVideoExtension(group_.Members[a]);
      const bool videoB = IsVideoExtension(group_.Members[b]);
      return videoA != videoB ? videoB : group_.Members[a] < group_.Members[b];
    });
  }
  for (const std::size_t member : order_) {
    if (std::optional<DateSerial> date = MemberDate(member)) {
      datedBy_ = member;
      return Shifted(*date);
    }
  }
  return std::nullopt;
}

std::optional<DateSerial> BatchRun::MemberDate(std::size_t member) {
  OpenedFile* file = member < opened_.size() ? opened_[member].get() : nullptr;
  return dates_.DateOf(group_, member, *stamps_[member], file, reasons_[member]);
}

std::optional<DateSerial> BatchRun::Shifted(const DateSerial& date) {
  if (settings_.Shift.Milliseconds == 0) {
    return date;
  }
  if (std::optional<DateSerial> shifted = ShiftDateSerial(date, settings_.Shift)) {
    return shifted;
  }
  const SplitFields fields = SplitDateSerial(date);
  const LocalStampFields written{fields.Date.Year, fields.Date.Month,  fields.Date.Day,
                                 fields.Time.Hour, fields.Time.Minute, fields.Time.Second};
  const std::string reason =
      "its date, " + StampFieldsText(written) + ", shifted by " + DateShiftText(settings_.Shift) +
      ", falls " + (settings_.Shift.Milliseconds > 0 ? "after the year 9999" : "before the year 1");
  std::fill(reasons_.begin(), reasons_.end(), reason);
  return std::nullopt;
}

void BatchRun::MoveGroup(const DateSerial& date) {
  // The new path is used as it comes: a folder delimiter in the formatted text leads into a
  // subfolder, and whatever the file system refuses is a refused move.
  const std::string& base = settings_.TargetFolder.empty() ? group_.Folder : settings_.TargetFolder;
  newBase_.assign(base);
  newBase_ += FormatDateSerial(settings_.Pattern, date, naming_);
  MoveGroupTo(base.size(), true);
}

void BatchRun::MoveGroupTo(std::size_t baseFolder, bool dated) {
  if (withCompanions_ || dates_.ReadsTakeout()) {
    // A folder's names are read before this batch moves files in, or a later entry there would
    // take them for its own companions.
    // A suffix holds no folder delimiter: the stem's folder is every file's.
    const std::string_view into = FolderPart(newBase_, syntax_, naming_.Locale);
    if (into != group_.Folder) {
      services_.Entries->ReadBeforeMovesInto(into, rules_.Companions);
    }
  }
  if (dated && observer_ != nullptr && !settings_.DateSources.empty()) {
    observer_->DatedBy(group_.PathOf(datedBy_), dates_.LastSource(), dates_.LastJson());
  }
  try {
    const std::vector<GroupFileOutcome>& outcomes = move_.Move(group_, newBase_, baseFolder);
    if (move_.Pending()) {
      waiting_.push_back(WaitingGroup{group_, outcomes});
    } else {
      TellOutcomes(group_, outcomes);
    }
  } catch (...) {
    // The files that could not be put back before the error stay where they went.
    const std::vector<GroupFileOutcome>& outcomes = move_.Outcomes();
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
      if (outcomes[index].Moved) {
        TellRenamed(group_, index, outcomes[index].NewPath);
      }
    }
    throw;
  }
  TellSettled(false);
}

void BatchRun::TellSettled(bool all) {
  const Settlement settlement = services_.Files.Moving().SettleMoves(all);
  for (const SettledGroup& settled : settlement.Groups) {
    if (waiting_.empty()) {
      break;  // services that settle what they never said was pending
    }
    WaitingGroup& group = waiting_.front();
    move_.Settle(group.Group, group.Outcomes, settled);
    TellOutcomes(group.Group, group.Outcomes);
    waiting_.pop_front();
  }
  if (!settlement.Stop.empty()) {
    throw Exception(settlement.Stop);
  }
}

void BatchRun::TellOutcomes(const FileGroup& group, const std::vector<GroupFileOutcome>& outcomes) {
  // A Takeout JSON is read where its group took it once the group's moves stand.
  dates_.Moved(group, outcomes);
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    if (outcomes[index].Moved) {
      TellRenamed(group, index, outcomes[index].NewPath);
    } else {
      TellKept(group, index, outcomes[index].WhyNot);
    }
  }
}

void BatchRun::TellKept(const FileGroup& group, std::size_t index, const std::string& reason) {
  ++summary_.Kept;
  if (observer_ != nullptr) {
    group.AssignPathOf(index, told_);
    observer_->Kept(told_, reason);
  }
}

void BatchRun::TellRenamed(const FileGroup& group, std::size_t index, const std::string& newPath) {
  ++summary_.Renamed;
  if (observer_ != nullptr) {
    group.AssignPathOf(index, told_);
    observer_->Renamed(told_, newPath);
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
  for (const std::string& extension : settings_.Sidecars) {
    if (settings_.Extensions.Holds(extension)) {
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
    run.TellSettled(true);
  } catch (...) {
    // The groups moved before the error still leave their sources, or are taken back, and are
    // told of; the error that stopped the batch is the one it ends with.
    try {
      run.TellSettled(true);
    } catch (const Exception&) {
    }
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
