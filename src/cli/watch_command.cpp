#include "cli/watch_command.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/rename_run.h"
#include "cli/run_command.h"
#include "cli/seconds_text.h"
#include "core/journal/journal_reader.h"
#include "core/path/path_split.h"
#include "core/watch/arrivals.h"
#include "core/watch/followed_names.h"
#include "core/watch/never_taken_name.h"
#include "core/watch/own_moves.h"
#include "core/watch/undone_files.h"
#include "core/watch/watched_folders.h"

namespace velmora::cli {

namespace {

using namespace std::chrono_literals;
using watch::FileLook;
using watch::FolderFeed;
using watch::FolderId;
using watch::Moment;
using watch::Span;
using watch::WallTime;

// A folder on a file system that sends no events is listed this often unless --poll says.
constexpr Span kDefaultPoll = 10s;
// How long a companion that arrives after its file still follows it to its new name.
constexpr Span kFollowSpan = 10min;
// How long a batch's own names are held past the batch: the events of its moves are all queued
// when it ends, and read right after it; a listing after an overflow may come later, and the
// newest batch's are held until the next batch for it.
constexpr Span kOwnMoveHold = 5s;
// A writer's events are gathered this long before the queue is read again, so that a copy of a
// large file wakes the watch at most a hundred times a second, not for each write.
constexpr Span kLongestGather = 10ms;

// How many undo runs a journal's text may hold: its R lines name their kind between spaces, and
// a path holds no space unescaped.
std::size_t UndoRunsIn(const std::string& text) {
  std::size_t count = 0;
  const std::string kind = std::string(" ") + kUndoMovesRun + " ";
  for (std::size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 1)) {
    ++count;
  }
  return count;
}

// How a folder came to be held.
enum class Added { New, Moved, Held, Refused };

// The watch of the folders of one command: their tree, what arrived in them and waits, and what
// the batches did that must not come back. Told of each rename of its batches, as an observer.
class InboxWatch final : public BatchObserver {
 public:
  InboxWatch(const CommandOptions& options, HostServices& host, watch::FolderEvents& events,
             watch::FolderLooks& looks, Span listEvery, const NamingContext& naming,
             const OwnTexts& texts, const RunStreams& streams)
      : options_(options),
        host_(host),
        events_(events),
        looks_(looks),
        naming_(naming),
        texts_(texts),
        streams_(streams),
        out_(streams.Out),
        err_(streams.Err),
        pollEvery_(options.Poll ? *options.Poll : listEvery),
        gather_(std::min<Span>(options.Settle / 4, kLongestGather)),
        arrivals_(options.Settle) {}

  int Run();

  void Renamed(const std::string& path, const std::string& newPath) override;
  void Kept(const std::string&, const std::string&) override {}
  void PassedOver(const std::string&) override {}

 private:
  // The roots, their trees watched and their files listed into initial; false, with status,
  // when the watch cannot begin.
  bool Begin(PackedBatchList& initial, int& status);
  // Whether a file of this name may be taken: no hidden or temporary name, and an extension of
  // the list, of a sidecar, or of a Takeout JSON where those are read.
  bool IsCandidate(std::string_view name) const;
  // Holds the folder at path, which look saw, and everything below it with -r: its files go
  // into initial, or, without it, arrive.
  void AddTree(const std::string& path, const FileLook& look, bool root, PackedBatchList* initial);
  Added AddFolder(const std::string& path, const FileLook& look, bool root, FolderId& id);
  void TellListing(const std::string& path, const std::string& why, const char* listed);
  // An event or a listing named the file name in folder id at now; seen is its look, where one
  // was taken.
  void Arrived(FolderId id, const std::string& folder, std::string_view name, Moment now,
               const FileLook* seen = nullptr);
  // Takes what the wait brought; readFrom is when the read began.
  void Absorb(WallTime readFrom);
  // The folder id is gone from its path, unless it stands there still (moved within the tree
  // and held by its new path); where its watch ended, whatever stands there is another folder.
  void FolderGone(FolderId id, bool watchEnded = false);
  // Lists the folder id again for what the events missed: files changed since since (or new
  // to the listing where the folder is listed at intervals), folders come and gone.
  void Relist(FolderId id, std::optional<WallTime> since);
  void ListDue(Moment now);
  void LookAtDue(Moment now);
  // One batch over list as a run makes it, what it renamed remembered and its own events read.
  int Batch(PackedBatchList& list, BatchEnding& ending);
  // One batch over the files of the quiet folders; false when a stop ended it.
  bool RunBatch(std::vector<watch::Arrivals::QuietFolder>& quiet);
  // Reads the journal for undos since the last look, and what they put back.
  void LearnUndos();
  // newPath as the watch spells it: --into's folder as the watch found it, where it watches it.
  std::string_view OwnSpelling(const std::string& newPath);

  const CommandOptions& options_;
  HostServices& host_;
  watch::FolderEvents& events_;
  watch::FolderLooks& looks_;
  const NamingContext& naming_;
  const OwnTexts& texts_;
  const RunStreams& streams_;
  std::ostream& out_;
  std::ostream& err_;
  const Span pollEvery_;
  const Span gather_;
  RenamePlan plan_;

  watch::WatchedFolders folders_;
  watch::Arrivals arrivals_;
  watch::OwnMoves own_;
  watch::FollowedNames followed_;
  watch::UndoneFiles undone_;
  watch::Wakeup wakeup_;
  bool beginning_ = true;   // the roots are being added: a folder met twice is held once
  bool limitTold_ = false;  // of the watch limit, once
  bool anyListed_ = false;  // a folder is listed at intervals
  std::vector<std::string> quietSystemsTold_;
  WallTime safeSince_{};  // the last read after which no event was lost began then
  Moment lastEvents_{};   // when events came last
  // The folder --into names, as the watch spells it where it watches it; empty where it does not.
  std::string targetSpelling_;
  std::string spelled_;
  std::string path_;  // a file's path, its storage kept from file to file

  // The journal, read for the undos done while the watch goes on.
  std::unique_ptr<JournalFile> journal_;
  std::optional<FileIdentity> journalSeen_;
  std::size_t undoRuns_ = 0;  // undo runs the last parse found
  bool undoWriting_ = false;  // one was still at work then
};

bool InboxWatch::IsCandidate(std::string_view name) const {
  if (watch::IsNeverTaken(name)) {
    return false;
  }
  const std::string_view part = ExtensionPart(name, host_.Syntax(), naming_.Locale);
  if (part.size() < 2 || part.front() != '.') {
    return false;
  }
  const std::string_view extension = part.substr(1);
  const BatchSettings& settings = plan_.Settings;
  if (settings.Extensions.Holds(extension) ||
      std::find(settings.Sidecars.begin(), settings.Sidecars.end(), extension) !=
          settings.Sidecars.end()) {
    return true;
  }
  return plan_.Takeout != nullptr && extension == "json";
}

void InboxWatch::TellListing(const std::string& path, const std::string& why, const char* listed) {
  err_ << kProgram << ": " << path << why << "; " << listed << " listed every "
       << SecondsText(pollEvery_) << " s instead\n";
}

Added InboxWatch::AddFolder(const std::string& path, const FileLook& look, bool root,
                            FolderId& id) {
  if (const std::optional<FolderId> same = folders_.Same(look)) {
    // The same folder under a second path: at the start a root given twice or inside another,
    // later a folder moved within the tree, which takes its new path.
    if (beginning_ || folders_.Find(*same)->Path == path) {
      return Added::Held;
    }
    folders_.Moved(*same, path);
    id = *same;
    return Added::Moved;
  }
  std::string fileSystem;
  FolderFeed feed = FolderFeed::Events;
  if (options_.Poll || limitTold_) {
    feed = FolderFeed::Listing;
  } else if (!looks_.SendsEvents(path, fileSystem)) {
    feed = FolderFeed::Listing;
    if (std::find(quietSystemsTold_.begin(), quietSystemsTold_.end(), fileSystem) ==
        quietSystemsTold_.end()) {
      quietSystemsTold_.push_back(fileSystem);
      TellListing(path,
                  " is on a file system (" + fileSystem +
                      ") that sends no events for what other machines write",
                  "it and every folder there are");
    }
  }
  std::optional<FolderId> watched;
  if (feed == FolderFeed::Events) {
    std::string whyNot;
    FolderId given = 0;
    switch (events_.Watch(path, given, whyNot)) {
      case watch::WatchOutcome::Watched:
        watched = given;
        break;
      case watch::WatchOutcome::Limit:
        feed = FolderFeed::Listing;
        limitTold_ = true;
        TellListing(path,
                    " cannot be watched for events: the limit of inotify watches is reached (" +
                        whyNot + ")",
                    "it and the folders after it are");
        break;
      case watch::WatchOutcome::Failed:
        err_ << kProgram << ": cannot watch the folder " << path << ": " << whyNot << '\n';
        return Added::Refused;
    }
  }
  id = folders_.Add(watched, path, feed, root, look);
  if (feed == FolderFeed::Listing) {
    folders_.Find(id)->NextListing = looks_.Now() + pollEvery_;
    anyListed_ = true;
  }
  return Added::New;
}

void InboxWatch::AddTree(const std::string& path, const FileLook& look, bool root,
                         PackedBatchList* initial) {
  FolderId id = 0;
  if (AddFolder(path, look, root, id) != Added::New) {
    return;
  }
  std::vector<watch::ListedEntry> entries;
  std::string whyNot;
  if (!looks_.List(path, entries, whyNot)) {
    err_ << kProgram << ": cannot read the folder " << path << ": " << whyNot << '\n';
    return;
  }
  // Byte order, as the walk of a run takes them: std::string compares its chars as unsigned.
  std::sort(
      entries.begin(), entries.end(),
      [](const watch::ListedEntry& a, const watch::ListedEntry& b) { return a.Name < b.Name; });
  watch::WatchedFolders::Folder& folder = *folders_.Find(id);
  if (folder.Feed == FolderFeed::Listing) {
    std::vector<std::string> names;
    for (const watch::ListedEntry& entry : entries) {
      if (entry.Kind == FileLook::Kind::File) {
        names.push_back(entry.Name);
      }
    }
    watch::WatchedFolders::NewNames(folder, names);
  }
  const Moment now = looks_.Now();
  for (const watch::ListedEntry& entry : entries) {
    if (watch::IsNeverTaken(entry.Name)) {
      continue;  // a hidden folder (a sync tool's own, its old versions) is no inbox either
    }
    const std::string child = watch::WatchedFolders::Joined(path, entry.Name);
    if (entry.Kind == FileLook::Kind::Folder) {
      if (options_.Recursive) {
        const FileLook childLook = looks_.Look(child);
        if (childLook.What == FileLook::Kind::Folder) {
          AddTree(child, childLook, false, initial);
        }
      }
    } else if (initial != nullptr) {
      initial->Append(child);
    } else if (entry.Kind == FileLook::Kind::File) {
      Arrived(id, path, entry.Name, now);
    }
  }
}

bool InboxWatch::Begin(PackedBatchList& initial, int& status) {
  status = kExitUsage;
  if (!PlanRename(options_, host_, err_, plan_)) {
    return false;
  }
  std::optional<PackedBatchList> roots = CollectPaths(options_, host_, err_);
  if (!roots) {
    return false;
  }
  std::vector<std::pair<std::string, FileLook>> folders;
  for (std::size_t index = 0; index < roots->Count(); ++index) {
    std::string root = roots->Entry(index);
    const FileLook look = looks_.Look(root);
    if (look.What != FileLook::Kind::Folder) {
      Usage(err_,
            "--watch wants folders (a symbolic link to one is not followed), not '" + root + "'");
      return false;
    }
    folders.emplace_back(std::move(root), look);
  }
  // Watched before they are listed, so that nothing that lands meanwhile is missed.
  safeSince_ = looks_.WallNow();
  for (const auto& [root, look] : folders) {
    AddTree(root, look, true, &initial);
  }
  beginning_ = false;
  if (folders_.Count() == 0) {
    err_ << kProgram << ": no folder is left to watch\n";
    status = kExitBatchError;
    return false;
  }
  if (!plan_.Settings.TargetFolder.empty()) {
    const FileLook target = looks_.Look(plan_.Settings.TargetFolder);
    if (const std::optional<FolderId> same = folders_.Same(target);
        same && target.What == FileLook::Kind::Folder) {
      targetSpelling_ = watch::WatchedFolders::Joined(folders_.Find(*same)->Path, "");
    }
  }
  if (!options_.NoJournal && !options_.DryRun) {
    std::string whyNot;
    journal_ = host_.OpenJournal(options_.Journal, false, whyNot);
    std::string text;
    if (journal_ && journal_->ReadAll(text, whyNot)) {
      // The undos done before the watch began put back what the first run takes as it finds it.
      const std::vector<JournalRun> runs = ReadJournal(text);
      undone_.KnowAll(runs);
      undoRuns_ = UndoRunsIn(text);
      journalSeen_ = CopyingOf(host_.Files()).IdentityOf(journal_->Name());
    }
  }
  return true;
}

std::string_view InboxWatch::OwnSpelling(const std::string& newPath) {
  const std::string& target = plan_.Settings.TargetFolder;
  if (targetSpelling_.empty() || newPath.compare(0, target.size(), target) != 0) {
    return newPath;
  }
  spelled_.assign(targetSpelling_).append(newPath, target.size());
  return spelled_;
}

void InboxWatch::Renamed(const std::string& path, const std::string& newPath) {
  own_.Add(OwnSpelling(newPath));
  // A companion that arrives later takes the same stem: one of another extension by the stem,
  // a sidecar of the whole name (NAME.EXT.xmp) by the whole name.
  const std::string_view suffix = ExtensionPart(path, host_.Syntax(), naming_.Locale);
  if (newPath.size() < suffix.size() ||
      std::string_view(newPath).substr(newPath.size() - suffix.size()) != suffix) {
    return;
  }
  followed_.Record(std::string_view(path).substr(0, path.size() - suffix.size()), suffix,
                   std::string_view(newPath).substr(0, newPath.size() - suffix.size()));
  followed_.Record(path, {}, newPath);
}

void InboxWatch::Arrived(FolderId id, const std::string& folder, std::string_view name, Moment now,
                         const FileLook* seen) {
  if (!IsCandidate(name)) {
    return;
  }
  watch::WatchedFolders::Join(folder, name, path_);
  if (own_.Holds(path_, now)) {
    return;
  }
  arrivals_.Named(id, name, now, seen != nullptr ? *seen : looks_.Look(path_));
}

void InboxWatch::FolderGone(FolderId id, bool watchEnded) {
  const watch::WatchedFolders::Folder* folder = folders_.Find(id);
  if (folder == nullptr) {
    return;
  }
  if (!watchEnded) {
    const FileLook look = looks_.Look(folder->Path);
    if (look.What == FileLook::Kind::Folder && look.Device == folder->Device &&
        look.Inode == folder->Inode) {
      return;  // moved within the tree, and held by its new path already
    }
  }
  const bool root = folder->Root;
  const std::string path = folder->Path;
  for (const watch::WatchedFolders::Removed& gone : folders_.RemoveTree(id)) {
    // A folder listed has an id of the watch's own, which no watch of the events bears.
    if (gone.Feed == FolderFeed::Events) {
      events_.Unwatch(gone.Id);
    }
    arrivals_.Forget(gone.Id);
  }
  if (root) {
    err_ << kProgram << ": the folder " << path << " is gone; it is watched no more\n";
  }
}

void InboxWatch::Relist(FolderId id, std::optional<WallTime> since) {
  watch::WatchedFolders::Folder* folder = folders_.Find(id);
  if (folder == nullptr) {
    return;
  }
  const std::string path = folder->Path;
  std::vector<watch::ListedEntry> entries;
  std::string whyNot;
  if (!looks_.List(path, entries, whyNot)) {
    FolderGone(id);
    return;
  }
  std::vector<std::string> files;
  std::vector<std::string> subfolders;
  for (const watch::ListedEntry& entry : entries) {
    if (entry.Kind == FileLook::Kind::File) {
      files.push_back(entry.Name);
    } else if (entry.Kind == FileLook::Kind::Folder && !watch::IsNeverTaken(entry.Name)) {
      subfolders.push_back(entry.Name);
    }
  }
  const Moment now = looks_.Now();
  if (folder->Feed == FolderFeed::Listing) {
    for (const std::size_t added : watch::WatchedFolders::NewNames(*folder, files)) {
      Arrived(id, path, files[added], now);
    }
  } else {
    for (const std::string& name : files) {
      if (!IsCandidate(name)) {
        continue;
      }
      const std::string file = watch::WatchedFolders::Joined(path, name);
      const FileLook look = looks_.Look(file);
      if (arrivals_.Waits(id, name) || (since && watch::ChangedSince(look, *since))) {
        Arrived(id, path, name, now, &look);
      }
    }
  }
  if (!options_.Recursive) {
    return;
  }
  for (const FolderId child : folders_.ChildrenOf(path)) {
    const watch::WatchedFolders::Folder* held = folders_.Find(child);
    const std::string name = held->Path.substr(watch::WatchedFolders::Joined(path, "").size());
    if (std::find(subfolders.begin(), subfolders.end(), name) == subfolders.end()) {
      FolderGone(child);
    }
  }
  for (const std::string& name : subfolders) {
    const std::string child = watch::WatchedFolders::Joined(path, name);
    if (!folders_.AtPath(child)) {
      const FileLook look = looks_.Look(child);
      if (look.What == FileLook::Kind::Folder) {
        AddTree(child, look, false, nullptr);
      }
    }
  }
}

void InboxWatch::Absorb(WallTime readFrom) {
  const Moment now = looks_.Now();
  if (!wakeup_.Events.empty()) {
    lastEvents_ = now;
  }
  for (const watch::FolderEvent& event : wakeup_.Events) {
    const watch::WatchedFolders::Folder* folder = folders_.Find(event.Folder);
    if (folder == nullptr) {
      continue;  // of a folder let go of since
    }
    const std::string_view name = wakeup_.NameOf(event);
    switch (event.Kind) {
      case watch::FolderEventKind::FileChanged:
        Arrived(event.Folder, folder->Path, name, now);
        break;
      case watch::FolderEventKind::FolderCame:
        if (options_.Recursive && !watch::IsNeverTaken(name)) {
          const std::string path = watch::WatchedFolders::Joined(folder->Path, name);
          const FileLook look = looks_.Look(path);
          if (look.What == FileLook::Kind::Folder) {
            AddTree(path, look, false, nullptr);
          }
        }
        break;
      case watch::FolderEventKind::Gone:
        FolderGone(event.Folder);
        break;
      case watch::FolderEventKind::Ended:
        FolderGone(event.Folder, true);
        break;
    }
  }
  if (wakeup_.Overflowed) {
    err_ << kProgram << ": file events were lost, as the queue of inotify events overflowed ("
         << events_.QueueLimit() << "); the watched folders are listed again\n";
    for (const FolderId id : folders_.All()) {
      const watch::WatchedFolders::Folder* folder = folders_.Find(id);
      if (folder != nullptr && folder->Feed == FolderFeed::Events) {
        Relist(id, safeSince_);
      }
    }
  }
  safeSince_ = readFrom;
  wakeup_.Clear();
}

void InboxWatch::ListDue(Moment now) {
  for (const FolderId id : folders_.All()) {
    watch::WatchedFolders::Folder* folder = folders_.Find(id);
    if (folder != nullptr && folder->Feed == FolderFeed::Listing && folder->NextListing <= now) {
      folder->NextListing = now + pollEvery_;
      Relist(id, std::nullopt);
    }
  }
}

void InboxWatch::LookAtDue(Moment now) {
  arrivals_.LookAtDue(now, [this](FolderId id, const std::string& name) {
    const watch::WatchedFolders::Folder* folder = folders_.Find(id);
    if (folder == nullptr) {
      return FileLook{};  // a folder let go of: its files wait no more
    }
    watch::WatchedFolders::Join(folder->Path, name, path_);
    return looks_.Look(path_);
  });
}

void InboxWatch::LearnUndos() {
  if (!journal_) {
    return;
  }
  const std::optional<FileIdentity> identity =
      CopyingOf(host_.Files()).IdentityOf(journal_->Name());
  if (identity == journalSeen_ && !undoWriting_) {
    return;
  }
  std::string text;
  std::string whyNot;
  if (!journal_->ReadAll(text, whyNot)) {
    return;
  }
  journalSeen_ = identity;
  // Most changes are other runs': the journal is parsed only when it may hold an undo not
  // learnt of yet.
  const std::size_t undoRuns = UndoRunsIn(text);
  if (undoRuns == undoRuns_ && !undoWriting_) {
    return;
  }
  undoRuns_ = undoRuns;
  const std::vector<JournalRun> runs = ReadJournal(text);
  const watch::UndoneFiles::Learnt learnt = undone_.Learn(
      runs, [this](const JournalRun& run) { return journal_->IsWriting(run.Offset); });
  undoWriting_ = learnt.StillWriting;
  for (const std::string& path : learnt.PutBack) {
    undone_.StaysPut(path, looks_.Look(path));
  }
}

int InboxWatch::Batch(PackedBatchList& list, BatchEnding& ending) {
  BatchAdditions additions{this, &followed_, [this] { return events_.StopAsked(); }};
  const int status =
      RenameList(list, options_, plan_, host_, naming_, texts_, streams_, additions, &ending);
  out_.flush();
  if (journal_) {
    // The batch's own records are no undo: the journal is read again only once another run
    // wrote to it. An undo that began in the moment between the last look and the batch's
    // first record (after that it finds the batch at work and gives way) is learnt of only
    // once another run writes.
    journalSeen_ = CopyingOf(host_.Files()).IdentityOf(journal_->Name());
  }
  const Moment now = looks_.Now();
  own_.Seal(now + kOwnMoveHold + (anyListed_ ? pollEvery_ : Span::zero()));
  followed_.Seal(now);
  if (!ending.Stopped) {
    // The events of the batch's own moves, and of the arrivals that came meanwhile.
    const WallTime readFrom = looks_.WallNow();
    events_.Wait(Span::zero(), true, wakeup_);
    Absorb(readFrom);
  }
  return status;
}

bool InboxWatch::RunBatch(std::vector<watch::Arrivals::QuietFolder>& quiet) {
  // In the order of a run's walk: folder by folder, each folder's names in byte order.
  std::erase_if(quiet, [this](const watch::Arrivals::QuietFolder& folder) {
    return folders_.Find(folder.Folder) == nullptr;
  });
  std::sort(quiet.begin(), quiet.end(), [this](const auto& a, const auto& b) {
    return folders_.Find(a.Folder)->Path < folders_.Find(b.Folder)->Path;
  });
  LearnUndos();
  std::string absolute;
  PackedBatchList list;
  for (watch::Arrivals::QuietFolder& folder : quiet) {
    const std::string& path = folders_.Find(folder.Folder)->Path;
    std::sort(folder.Files.begin(), folder.Files.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    std::erase_if(folder.Files, [&](const watch::Arrivals::TakenFile& file) {
      if (undone_.Empty()) {
        return false;
      }
      watch::WatchedFolders::Join(path, file.Name, path_);
      journal_->AbsolutePath(path_, absolute);
      return undone_.Stays(absolute, file.Look);
    });
    for (const watch::Arrivals::TakenFile& file : folder.Files) {
      watch::WatchedFolders::Join(path, file.Name, path_);
      list.Append(path_);
    }
  }
  if (list.Count() == 0) {
    return true;
  }
  followed_.Forget(looks_.Now() - kFollowSpan);
  BatchEnding ending;
  const int status = Batch(list, ending);
  if (ending.Stopped) {
    return false;
  }
  if (status != kExitDone) {
    // The entry the batch stopped at keeps its name until it changes; those after it wait again.
    const Moment now = looks_.Now();
    std::size_t index = 0;
    for (const watch::Arrivals::QuietFolder& folder : quiet) {
      for (const watch::Arrivals::TakenFile& file : folder.Files) {
        if (index++ > ending.Handled) {
          arrivals_.Named(folder.Folder, file.Name, now, file.Look);
        }
      }
    }
  }
  return true;
}

int InboxWatch::Run() {
  PackedBatchList initial;
  int status = kExitDone;
  if (!Begin(initial, status)) {
    return status;
  }
  BatchEnding ending;
  status = Batch(initial, ending);
  if (ending.Stopped) {
    return kExitDone;
  }
  if (status != kExitDone) {
    return status;
  }
  err_ << kProgram << ": watching " << folders_.Count()
       << (folders_.Count() == 1 ? " folder" : " folders") << " (settle "
       << SecondsText(options_.Settle) << " s); SIGINT or SIGTERM ends the watch\n";
  while (!wakeup_.Stop && !events_.StopAsked()) {
    if (folders_.Roots() == 0) {
      err_ << kProgram << ": no folder is left to watch\n";
      return kExitBatchError;
    }
    Moment now = looks_.Now();
    own_.Forget(now);
    std::optional<Moment> next = arrivals_.NextDue();
    for (const FolderId id : folders_.All()) {
      const watch::WatchedFolders::Folder* folder = folders_.Find(id);
      if (folder->Feed == FolderFeed::Listing && (!next || folder->NextListing < *next)) {
        next = folder->NextListing;
      }
    }
    // A writer's events are left to gather a moment before they are read again.
    const bool forEvents = now - lastEvents_ >= gather_;
    if (!forEvents && (!next || lastEvents_ + gather_ < *next)) {
      next = lastEvents_ + gather_;
    }
    std::optional<Span> timeout;
    if (next) {
      timeout = std::max(Span::zero(), *next - now);
    }
    const WallTime readFrom = looks_.WallNow();
    events_.Wait(timeout, forEvents, wakeup_);
    if (wakeup_.Stop) {
      break;
    }
    Absorb(readFrom);
    now = looks_.Now();
    ListDue(now);
    LookAtDue(now);
    if (const std::optional<Moment> due = arrivals_.NextDue(); !due || *due > now) {
      continue;
    }
    // Whatever was written since the last read keeps its file, and its folder, waiting.
    const WallTime drainFrom = looks_.WallNow();
    events_.Wait(Span::zero(), true, wakeup_);
    Absorb(drainFrom);
    std::vector<watch::Arrivals::QuietFolder> quiet;
    arrivals_.TakeQuiet(looks_.Now(), quiet);
    if (!quiet.empty() && !RunBatch(quiet)) {
      break;
    }
  }
  return kExitDone;
}

}  // namespace

int WatchFolders(const CommandOptions& options, HostServices& host, watch::FolderEvents& events,
                 std::chrono::nanoseconds listEvery, const NamingContext& naming,
                 const OwnTexts& texts, const RunStreams& streams) {
  watch::FolderLooks* looks = host.WatchLooks();
  if (looks == nullptr) {
    return Usage(streams.Err, "--watch is not available in this build");
  }
  InboxWatch inbox(options, host, events, *looks, listEvery, naming, texts, streams);
  return inbox.Run();
}

int WatchFolders(const CommandOptions& options, HostServices& host, const NamingContext& naming,
                 const OwnTexts& texts, const RunStreams& streams) {
  const std::unique_ptr<watch::FolderEvents> events = host.WatchEvents();
  if (!events) {
    return Usage(streams.Err, "--watch is not available in this build");
  }
  return WatchFolders(options, host, *events, kDefaultPoll, naming, texts, streams);
}

}  // namespace velmora::cli
