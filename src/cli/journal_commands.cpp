#include "cli/journal_commands.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/dry_run_file_services.h"
#include "cli/run_command.h"
#include "core/journal/journal_reader.h"
#include "core/journal/undo_run.h"

namespace velmora::cli {

namespace {

constexpr char kProgram[] = "velmora-rename";
constexpr char kNoJournalHere[] =
    "this build keeps no journal, so --journal and --undo are not available";

// Writes the undo's report as a run's: "NEW -> OLD" on out, a file that stays on err.
class UndoReport final : public UndoObserver {
 public:
  UndoReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  void MovedBack(const std::string& newPath, const std::string& oldPath) override {
    out_ << newPath << " -> " << oldPath << '\n';
  }
  void CopyRemoved(const std::string& copy, const std::string& source) override {
    out_ << "removed " << copy << ", a copy of " << source << '\n';
  }
  void Kept(const std::string& newPath, const std::string& reason) override {
    err_ << kProgram << ": kept " << newPath << ": " << reason << '\n';
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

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
// journal. Empty when neither does.
std::string StillRunning(const JournalRun& run, const std::vector<JournalRun>& runs,
                         JournalFile& journal) {
  const std::string named = "the last run, of " + run.Header.Started + " in " + run.Header.Folder;
  if (journal.IsWriting(run.Offset)) {
    return named + " (process " + run.Header.Process + "), is still running";
  }
  for (const JournalRun& undo : runs) {
    if (undo.Header.Kind == kUndoMovesRun &&
        std::find(undo.Undid.begin(), undo.Undid.end(), run.Header.Id) != undo.Undid.end() &&
        journal.IsWriting(undo.Offset)) {
      return "an undo of " + named + ", is still running (process " + undo.Header.Process + ")";
    }
  }
  return {};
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

int UndoLastRun(const CommandOptions& options, HostServices& host, std::ostream& out,
                std::ostream& err) {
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
  const auto waiting = static_cast<std::size_t>(std::count_if(
      run->Moves.begin(), run->Moves.end(), [](const JournalMove& move) { return !move.Settled; }));

  UndoReport report(out, err);
  UndoSummary summary;
  int status = kExitDone;
  if (options.DryRun) {
    DryRunFileServices dryRun(host);
    summary = UndoRun(*run, dryRun, &report);
  } else {
    // The undo's own run, with the room for every record it will write, before the first file
    // moves: a journal that cannot record the undo (read-only, on a full disk) moves nothing,
    // where moving first would leave moves that no later undo knows of.
    const RunHeader header = journal->NewRun(kUndoMovesRun);
    const std::unique_ptr<JournalRegion> region =
        journal->OpenRegion(EncodeRunStart(header) + EncodeUndone(header.Id, run->Header.Id),
                            EncodeContinued(header.Id), UndoRecordBytes(*run, header.Id), whyNot);
    if (!region) {
      err << kProgram << ": the journal " << journal->Name() << " cannot record the undo ("
          << whyNot << "), so nothing is moved back\n";
      return kExitBatchError;
    }
    const UndoRecord record{*region, header.Id};
    summary = UndoRun(*run, host.Files(), &report, &record);
    if (!summary.Stopped.empty()) {
      err << kProgram << ": the journal " << journal->Name()
          << " cannot record the next move back (" << summary.Stopped
          << "), so nothing more is moved back\n";
      status = kExitBatchError;
    }
  }
  // What did not go back: refused moves, and those an undo that stopped never came to.
  const std::size_t left =
      waiting - summary.MovedBack - summary.CopiesRemoved - (summary.Kept - summary.Waiting);
  out << summary.MovedBack << (options.DryRun ? " to move back, " : " moved back, ");
  if (summary.CopiesRemoved > 0) {
    out << summary.CopiesRemoved << (options.DryRun ? " copies to remove, " : " copies removed, ");
  }
  out << summary.Kept << " kept; the run of " << run->Header.Started << " in "
      << run->Header.Folder;
  if (left == 0) {
    out << (options.DryRun ? " would be undone (dry run)" : " is undone") << '\n';
  } else if (options.DryRun) {
    out << " would not be undone yet: " << Files(left) << " could not go back (dry run)\n";
  } else {
    out << " is not undone yet: " << Files(left)
        << " to go back, which the next --undo tries again\n";
  }
  return status;
}

}  // namespace velmora::cli
