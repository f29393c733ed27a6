#include "cli/journal_commands.h"

#include <string>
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
  void Kept(const std::string& newPath, const std::string& reason) override {
    err_ << kProgram << ": kept " << newPath << ": " << reason << '\n';
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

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
  const std::vector<JournalRun> runs = ReadJournal(text);
  const JournalRun* run = LastRunToUndo(runs);
  if (run == nullptr) {
    err << kProgram << ": nothing to undo: the journal " << journal->Name()
        << " holds no run that moved files and is not undone yet\n";
    return kExitBatchError;
  }

  DryRunFileServices dryRun(host);
  FileServices& files = options.DryRun ? static_cast<FileServices&>(dryRun) : host.Files();
  UndoReport report(out, err);
  const UndoSummary summary = UndoRun(*run, files, &report);

  int status = kExitDone;
  if (!options.DryRun) {
    // Marked only now: an undo that is killed half way leaves the run to the next --undo, which
    // brings back the rest and reports the files already back as no longer at their new names.
    const RunHeader header = journal->NewRun(kUndoRun);
    const std::unique_ptr<JournalRegion> region =
        journal->OpenRegion(EncodeRunStart(header), EncodeContinued(header.Id), whyNot);
    if (!region || !region->Append(EncodeUndone(header.Id, run->Header.Id), whyNot)) {
      err << kProgram << ": the journal " << journal->Name() << " cannot mark the run as undone ("
          << whyNot << "); the next --undo takes the same run again\n";
      status = kExitBatchError;
    }
  }
  out << summary.MovedBack << (options.DryRun ? " to move back, " : " moved back, ") << summary.Kept
      << " kept; the run of " << run->Header.Started << " in " << run->Header.Folder
      << (options.DryRun ? " would be undone (dry run)" : " is undone") << '\n';
  return status;
}

}  // namespace velmora::cli
