#include "cli/journal_commands.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/dry_run_file_services.h"
#include "cli/report_streams.h"
#include "cli/run_command.h"
#include "cli/run_progress.h"
#include "core/journal/journal_reader.h"
#include "core/journal/undo_run.h"

namespace velmora::cli {

namespace {

constexpr char kProgram[] = "velmora-rename";
constexpr char kNoJournalHere[] =
    "this build keeps no journal, so --journal and --undo are not available";

// Writes the undo's report as a run's, through its streams: "NEW -> OLD" on out, a file that
// stays on err; each file told of is counted in progress.
class UndoReport final : public UndoObserver {
 public:
  UndoReport(ReportStreams& streams, RunProgress& progress)
      : streams_(streams), progress_(progress) {}
  void MovedBack(const std::string& newPath, const std::string& oldPath) override {
    line_.assign(newPath).append(" -> ").append(oldPath).push_back('\n');
    streams_.OutLine(line_);
    progress_.EntryDone();
  }
  void CopyRemoved(const std::string& copy, const std::string& source) override {
    line_.assign("removed ").append(copy).append(", a copy of ").append(source).push_back('\n');
    streams_.OutLine(line_);
    progress_.EntryDone();
  }
  void Kept(const std::string& newPath, const std::string& reason) override {
    line_.assign(kProgram).append(": kept ").append(newPath).append(": ").append(reason);
    line_.push_back('\n');
    streams_.ErrLine(line_);
    progress_.EntryDone();
  }

 private:
  ReportStreams& streams_;
  RunProgress& progress_;
  std::string line_;
};

// What an undo of run has to do: its records to take back, and the bytes of the moves among
// them that copy back to another file system.
void BeginUndoWork(const JournalRun& run, RunProgress& progress) {
  std::uint64_t records = 0;
  std::uint64_t bytes = 0;
  for (const JournalMove& move : run.Moves) {
    if (move.Settled || (move.Kind != JournalEntry::Move && move.Kind != JournalEntry::Copy)) {
      continue;
    }
    ++records;
    if (move.Kind == JournalEntry::Move && move.Across) {
      bytes += move.Identity.Size;
    }
  }
  progress.BeginWork(records, bytes);
}

// A journal line as the user is shown it: a control byte (a carriage return among them) as
// \xHH, so that the terminal shows what stands there and does nothing else.
std::string Shown(std::string_view line) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char byte : line) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7F) {
      shown += {'\\', 'x', kHex[value >> 4], kHex[value & 0xFU]};
    } else {
      shown += byte;
    }
  }
  return shown;
}

// Tells of every line the read passed over: each damaged one by its number and what it says,
// then how many in all (a journal whose line ends were made CR LF loses every line).
void ReportFaults(const JournalFaults& faults, const std::string& journal, std::ostream& err) {
  for (const DamagedLine& line : faults.Damaged) {
    err << kProgram << ": the journal " << journal << ": line " << line.Number
        << " is damaged and passed over: " << Shown(line.Text) << '\n';
  }
  if (faults.Rejected > 0) {
    err << kProgram << ": the journal " << journal << ": " << faults.Rejected
        << (faults.Rejected == 1 ? " line" : " lines")
        << " passed over, damaged or of no known shape\n";
  }
}

std::string Files(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

// Why run cannot be undone now: its own process, or an undo of it, still writes into the
// journal. Empty when neither does. ownUndo, when given, is the undo's own run, whose region is
// open: an undo that opened its region after it gives way to this one, and is not counted.
std::string StillRunning(const JournalRun& run, const std::vector<JournalRun>& runs,
                         JournalFile& journal, const JournalRun* ownUndo = nullptr) {
  const std::string named = "the last run, of " + run.Header.Started + " in " + run.Header.Folder;
  if (journal.IsWriting(run.Offset)) {
    return named + " (process " + run.Header.Process + "), is still running";
  }
  for (const JournalRun& undo : runs) {
    if (ownUndo != nullptr && undo.Offset >= ownUndo->Offset) {
      break;
    }
    if (undo.Header.Kind == kUndoMovesRun &&
        std::find(undo.Undid.begin(), undo.Undid.end(), run.Header.Id) != undo.Undid.end() &&
        journal.IsWriting(undo.Offset)) {
      return "an undo of " + named + ", is still running (process " + undo.Header.Process + ")";
    }
  }
  return {};
}

const JournalRun* RunWithId(const std::vector<JournalRun>& runs, const std::string& id) {
  const auto found = std::find_if(runs.begin(), runs.end(),
                                  [&id](const JournalRun& run) { return run.Header.Id == id; });
  return found == runs.end() ? nullptr : &*found;
}

// The ids of the undo runs among runs.
std::vector<std::string> UndoIds(const std::vector<JournalRun>& runs) {
  std::vector<std::string> ids;
  for (const JournalRun& run : runs) {
    if (run.Header.Kind == kUndoMovesRun) {
      ids.push_back(run.Header.Id);
    }
  }
  return ids;
}

// The undo's own run, opened in the journal for the run to undo, and the run as the journal
// holds it once that region is open.
struct UndoRegion {
  std::unique_ptr<JournalRegion> Region;
  RunHeader Header;
  std::vector<JournalRun> Runs;  // read once the region was open
  const JournalRun* Run = nullptr;
  const JournalRun* Own = nullptr;  // the undo's own run among them
};

// Reads the journal again into undo, with the run of runId; false once err says why.
bool ReadAgain(JournalFile& journal, const std::string& runId, UndoRegion& undo,
               std::ostream& err) {
  std::string text;
  std::string whyNot;
  if (!journal.ReadAll(text, whyNot)) {
    err << kProgram << ": cannot read the journal " << journal.Name() << ": " << whyNot << '\n';
    return false;
  }
  undo.Runs = ReadJournal(text);
  undo.Run = RunWithId(undo.Runs, runId);
  undo.Own = RunWithId(undo.Runs, undo.Header.Id);
  if (undo.Run == nullptr || undo.Own == nullptr) {
    err << kProgram << ": the journal " << journal.Name()
        << " was rewritten meanwhile; nothing is moved back\n";
    return false;
  }
  return true;
}

// Opens the undo's region for run, with room for every record it will write, before the first
// file moves: a journal that cannot record the undo (read-only, on a full disk) moves nothing,
// where moving first would leave moves that no later undo knows of. The region holds the
// undo's own lock before it looks again whether another undo is at work, so that of two undos
// started together one sees the other: the later gives way. An undo of the run that began since
// known was read may have been at work while the journal was read again, and have ended since:
// the journal is read once more, with all its records. False, once err says why, when the undo
// must not go on; the region is then taken back.
bool OpenUndoRegion(JournalFile& journal, const JournalRun& run,
                    const std::vector<std::string>& known, UndoRegion& undo, std::ostream& err) {
  std::string whyNot;
  undo.Header = journal.NewRun(kUndoMovesRun);
  undo.Region = journal.OpenRegion(
      EncodeRunStart(undo.Header) + EncodeUndone(undo.Header.Id, run.Header.Id),
      EncodeContinued(undo.Header.Id), UndoRecordBytes(run, undo.Header.Id), whyNot);
  if (!undo.Region) {
    err << kProgram << ": the journal " << journal.Name() << " cannot record the undo (" << whyNot
        << "), so nothing is moved back\n";
    return false;
  }
  bool goesOn = ReadAgain(journal, run.Header.Id, undo, err);
  if (goesOn) {
    const bool newcomer = std::any_of(undo.Runs.begin(), undo.Runs.end(), [&](const JournalRun& r) {
      return r.Offset < undo.Own->Offset && r.Header.Kind == kUndoMovesRun &&
             std::find(r.Undid.begin(), r.Undid.end(), run.Header.Id) != r.Undid.end() &&
             std::find(known.begin(), known.end(), r.Header.Id) == known.end();
    });
    if (const std::string running = StillRunning(*undo.Run, undo.Runs, journal, undo.Own);
        !running.empty()) {
      err << kProgram << ": " << running << "; nothing is moved back\n";
      goesOn = false;
    } else if (newcomer) {
      goesOn = ReadAgain(journal, run.Header.Id, undo, err);
    }
  }
  if (goesOn) {
    return true;
  }
  undo.Region->DropAll();
  undo.Region.reset();
  return false;
}

std::size_t Unsettled(const JournalRun& run) {
  return static_cast<std::size_t>(std::count_if(
      run.Moves.begin(), run.Moves.end(), [](const JournalMove& move) { return !move.Settled; }));
}

}  // namespace

bool OpenRenameJournal(const CommandOptions& options, HostServices& host, std::ostream& err,
                       std::unique_ptr<JournalFile>& journal, int& status) {
  if (options.NoJournal || options.DryRun) {
    return true;
  }
  std::string whyNot;
  journal = host.OpenJournal(options.Journal, true, whyNot);
  if (journal) {
    return true;
  }
  if (!whyNot.empty()) {
    err << kProgram << ": cannot open the journal " << whyNot
        << "; nothing is renamed (--no-journal renames without one)\n";
    status = kExitBatchError;
    return false;
  }
  if (!options.Journal.empty()) {
    err << kProgram << ": " << kNoJournalHere << '\n';
    status = kExitUsage;
    return false;
  }
  return true;
}

int UndoLastRun(const CommandOptions& options, HostServices& host, const RunStreams& streams) {
  std::ostream& out = streams.Out;
  std::ostream& err = streams.Err;
  std::string whyNot;
  const std::unique_ptr<JournalFile> journal = host.OpenJournal(options.Journal, false, whyNot);
  if (!journal) {
    if (whyNot.empty()) {
      err << kProgram << ": " << kNoJournalHere << '\n';
      return kExitUsage;
    }
    err << kProgram << ": cannot open the journal: " << whyNot << '\n';
    return kExitBatchError;
  }
  std::string text;
  if (!journal->ReadAll(text, whyNot)) {
    err << kProgram << ": cannot read the journal " << journal->Name() << ": " << whyNot << '\n';
    return kExitBatchError;
  }
  JournalFaults faults;
  const std::vector<JournalRun> runs = ReadJournal(text, &faults);
  ReportFaults(faults, journal->Name(), err);
  const JournalRun* run = LastRunToUndo(runs);
  if (run == nullptr) {
    err << kProgram << ": nothing to undo: the journal " << journal->Name()
        << " holds no run that moved files and is not undone yet\n";
    return kExitBatchError;
  }
  if (const std::string running = StillRunning(*run, runs, *journal); !running.empty()) {
    err << kProgram << ": " << running << "; nothing is moved back\n";
    return kExitBatchError;
  }

  // The undo's lines go to out as they come, as they always did, where no progress is shown.
  RunProgress progress;
  ReportStreams streamed(out, err, streams.Progress, streams.SetupFor(options, false), progress);
  UndoReport report(streamed, progress);
  UndoSummary summary;
  UndoRegion undo;  // the run undone stands among its runs, to the last line told
  int status = kExitDone;
  // A source that cannot leave its new name beside its copy back, or copies back that cannot
  // be made durable at the end.
  const BatchNotices notices(host, [&](const std::string& notice, bool error) {
    streamed.ErrLine(kProgram + (": " + notice) + '\n');
    if (error) {
      status = kExitBatchError;
    }
  });
  if (options.DryRun) {
    DryRunFileServices dryRun(host);
    BeginUndoWork(*run, progress);
    streamed.Start();
    summary = UndoRun(*run, dryRun, &report);
  } else {
    // Another undo may have put the run back meanwhile: then the run before is the one.
    while (true) {
      // The runs it stands among are read again. Of the undos known, those found not writing
      // at the first look never write again; after that, any may have written since.
      const JournalRun target = *run;
      const std::vector<std::string> known =
          undo.Runs.empty() ? UndoIds(runs) : std::vector<std::string>();
      if (!OpenUndoRegion(*journal, target, known, undo, err)) {
        return kExitBatchError;
      }
      if (!undo.Run->Undone && Unsettled(*undo.Run) > 0) {
        break;
      }
      undo.Region->DropAll();
      undo.Region.reset();
      run = LastRunToUndo(undo.Runs);
      if (run == nullptr) {
        err << kProgram << ": nothing to undo: the journal " << journal->Name()
            << " holds no run that moved files and is not undone yet\n";
        return kExitBatchError;
      }
    }
    run = undo.Run;
    const UndoRecord record{*undo.Region, undo.Header.Id};
    BeginUndoWork(*run, progress);
    const CopiesReported copies(host, streamed.ShowsProgress() ? &progress : nullptr);
    streamed.Start();
    summary = UndoRun(*run, host.Files(), &report, &record);
  }
  streamed.Stop();
  if (!summary.Stopped.empty()) {
    if (summary.StoppedByJournal) {
      err << kProgram << ": the journal " << journal->Name()
          << " cannot record the next move back (" << summary.Stopped
          << "), so nothing more is moved back\n";
    } else {
      err << kProgram << ": " << summary.Stopped << '\n';
    }
    status = kExitBatchError;
  }
  const std::size_t copiesRemoved = summary.Count(UndoOutcome::CopyRemoved);
  const std::size_t left = summary.Left();
  out << summary.Count(UndoOutcome::MovedBack)
      << (options.DryRun ? " to move back, " : " moved back, ");
  if (copiesRemoved > 0) {
    out << copiesRemoved << (options.DryRun ? " copies to remove, " : " copies removed, ");
  }
  out << summary.Kept() << " kept; the run of " << run->Header.Started << " in "
      << run->Header.Folder;
  if (left == 0) {
    out << (options.DryRun ? " would be undone (dry run)" : " is undone") << '\n';
  } else if (options.DryRun) {
    out << " would not be undone yet: " << Files(left) << " could not go back (dry run)\n";
  } else {
    out << " is not undone yet: " << Files(left)
        << " to go back, which the next --undo tries again\n";
  }
  streamed.TellDuration(true);
  return status;
}

}  // namespace velmora::cli
