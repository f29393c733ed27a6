#include "cli/run_command.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "cli/bytes_to_copy.h"
#include "cli/date_source_notes.h"
#include "cli/dry_run_file_services.h"
#include "cli/journal_commands.h"
#include "cli/kept_line_buffer.h"
#include "cli/local_date_time_text.h"
#include "cli/own_texts.h"
#include "cli/parse_command_line.h"
#include "cli/path_list.h"
#include "cli/rename_run.h"
#include "cli/report_observer.h"
#include "cli/report_streams.h"
#include "cli/run_progress.h"
#include "cli/run_streams.h"
#include "cli/watch_command.h"
#include "core/datetime/date_serial.h"
#include "core/errors/exception.h"
#include "core/journal/journaling_file_services.h"
#include "core/naming/format_date_serial.h"
#include "core/regional/regional_values.h"
#include "core/stamps/stamp_convert_error.h"
#include "core/stamps/stamp_fields_text.h"

#ifndef VELMORA_VERSION
#error "the build defines VELMORA_VERSION"
#endif

namespace velmora::cli {

int Usage(std::ostream& err, const std::string& problem) {
  err << kProgram << ": " << problem << '\n'
      << "Try '" << kProgram << " --help' for more information.\n";
  return kExitUsage;
}

namespace {

int FormatAt(const CommandOptions& options, const NamingContext& naming, const OwnTexts& texts,
             std::ostream& out, std::ostream& err) {
  const std::optional<LocalDateTimeFields> fields = ParseLocalDateTime(options.At);
  if (!fields) {
    return Usage(err, "--at wants \"YYYY-MM-DD hh:mm:ss\" or \"YYYY-MM-DD hh:mm:ss.zzz\", not '" +
                          options.At + "'");
  }
  try {
    const DateSerial value = MakeDateSerial(fields->Year, fields->Month, fields->Day, fields->Hour,
                                            fields->Minute, fields->Second, fields->Millisecond);
    out << FormatDateSerial(options.Settings.Pattern, value, naming) << '\n';
    return kExitDone;
  } catch (const Exception& error) {
    err << kProgram << ": --at '" << options.At << "': " << texts.Encoded(error.Message()) << '\n';
    return kExitBatchError;
  }
}

const char* StampName(FileStamp stamp) {
  switch (stamp) {
    case FileStamp::Creation:
      return "creation";
    case FileStamp::LastWrite:
      return "last-write";
    case FileStamp::LastAccess:
      return "last-access";
  }
  return "";
}

// Takes what a walk finds into the batch list, counted in progress where the run shows it; a
// folder it cannot read is named on err.
class WalkIntoList final : public WalkVisitor {
 public:
  WalkIntoList(PackedBatchList& list, std::ostream& err, RunProgress* progress)
      : list_(list), err_(err), progress_(progress) {}
  void Found(const std::string& path) override {
    list_.Append(path);
    if (progress_ != nullptr) {
      progress_->Found();
    }
  }
  void Unreadable(const std::string& folder, const std::string& whyNot) override {
    err_ << kProgram << ": cannot read the folder " << folder << ": " << whyNot << '\n';
  }

 private:
  PackedBatchList& list_;
  std::ostream& err_;
  RunProgress* progress_;
};

}  // namespace

PackedBatchList Walked(const PackedBatchList& paths, FolderWalker& folders, std::ostream& err,
                       RunProgress* progress) {
  PackedBatchList list;
  WalkIntoList into(list, err, progress);
  for (std::size_t index = 0; index < paths.Count(); ++index) {
    const std::string path = paths.Entry(index);
    if (!folders.Walk(path, into)) {
      into.Found(path);
    }
  }
  return list;
}

std::optional<PackedBatchList> CollectPaths(const CommandOptions& options, HostServices& host,
                                            std::ostream& err) {
  PackedBatchList list;
  for (const std::string& file : options.Files) {
    std::string whyNot;
    if (host.NamesNothing(file, whyNot)) {
      Usage(err, "cannot find the file '" + file + "': " + whyNot);
      return std::nullopt;
    }
    list.Append(file);
  }
  const char separator = options.NulSeparated ? '\0' : '\n';
  for (const std::string& listFile : options.ListFiles) {
    PathListReader reader(separator, list, host.LongestPath());
    const HostServices::PieceSink piece = [&reader](std::string_view bytes) {
      return reader.Take(bytes);
    };
    std::string whyNot;
    const bool standardInput = listFile == "-";
    const std::string named =
        standardInput ? std::string("the list from standard input") : "the list '" + listFile + "'";
    if (!(standardInput ? host.ReadStandardInput(piece, whyNot)
                        : host.ReadWholeFile(listFile, piece, whyNot))) {
      Usage(err, "cannot read " + named + ": " + whyNot);
      return std::nullopt;
    }
    if (reader.TooLong() != 0) {
      Usage(err, (options.NulSeparated ? "entry " : "line ") + std::to_string(reader.TooLong()) +
                     " of " + named + " is longer than a path can be (at most " +
                     std::to_string(host.LongestPath()) + " bytes)");
      return std::nullopt;
    }
    reader.End();
  }
  return list;
}

namespace {

bool NamesSource(const CommandOptions& options, DateSource source) {
  const std::vector<DateSource>& sources = options.Settings.DateSources;
  return std::find(sources.begin(), sources.end(), source) != sources.end();
}

// What a stop asked for between two entries raises through the batch, which settles what it
// moved before it lets it pass.
struct StopRequested {};

// The report, and beside it what a watch keeps of each batch; where a stop is asked for, the
// batch ends after the entry at hand, its group done with.
class WatchedReport final : public BatchObserver {
 public:
  WatchedReport(BatchObserver& report, const BatchAdditions& additions)
      : report_(report), additions_(additions) {}
  void Renamed(const std::string& path, const std::string& newPath) override {
    report_.Renamed(path, newPath);
    additions_.Watcher->Renamed(path, newPath);
  }
  void Kept(const std::string& path, const std::string& reason) override {
    report_.Kept(path, reason);
  }
  void PassedOver(const std::string& path) override { report_.PassedOver(path); }
  void DatedBy(const std::string& path, DateSource source, const std::string& json) override {
    report_.DatedBy(path, source, json);
  }
  void SidecarTakenBefore(const std::string& path, const std::string& sidecar,
                          const std::string& takenBy) override {
    report_.SidecarTakenBefore(path, sidecar, takenBy);
  }
  void EntryHandled() override {
    report_.EntryHandled();
    if (additions_.StopAsked && additions_.StopAsked()) {
      throw StopRequested{};
    }
  }

 private:
  BatchObserver& report_;
  const BatchAdditions& additions_;
};

// The batch over list, its report begun already (the walk before it is part of the run).
int ReportedBatch(PackedBatchList& list, const CommandOptions& options, const RenamePlan& plan,
                  HostServices& host, const NamingContext& naming, const OwnTexts& texts,
                  const RunStreams& streams, ReportStreams& report, RunProgress& progress,
                  const BatchAdditions& additions, BatchEnding* ending) {
  std::ostream& out = streams.Out;
  std::ostream& err = streams.Err;
  const BatchSettings& settings = plan.Settings;
  int status = kExitDone;
  std::unique_ptr<JournalFile> journal;
  if (!OpenRenameJournal(options, host, report.Err(), journal, status)) {
    return status;
  }
  std::optional<JournalingFileServices> journaling;
  if (journal) {
    journaling.emplace(host.Files(), *journal);
  }
  DryRunFileServices dryRun(host);
  FileServices& files = options.DryRun ? static_cast<FileServices&>(dryRun)
                        : journaling   ? static_cast<FileServices&>(*journaling)
                                       : host.Files();
  // The bytes to copy are looked at only for a line that shows them.
  const bool showsBytes = report.ShowsProgress() && !options.DryRun && MayCopy(settings);
  progress.BeginWork(list.Count(), showsBytes
                                       ? BytesToCopy(list, settings, host, naming.Locale, progress)
                                       : std::vector<std::uint64_t>());
  ReportObserver reportObserver(report, texts, report.ShowsProgress() ? &progress : nullptr);
  // A dry run shows where each date came from, for a user to check before a large import.
  DateSourceNotes notes(reportObserver);
  BatchObserver& told = options.DryRun && !settings.DateSources.empty()
                            ? static_cast<BatchObserver&>(notes)
                            : static_cast<BatchObserver&>(reportObserver);
  WatchedReport watched(told, additions);
  BatchObserver& observer =
      additions.Watcher != nullptr ? static_cast<BatchObserver&>(watched) : told;
  // What the file services tell beside their answers: a source kept beside its copy on another
  // file system, copies that could not be made durable at the batch's end.
  const BatchNotices notices(host, [&](const std::string& text, bool error) {
    report.ErrLineAfterOut(kProgram + (": " + text) + '\n');
    if (error) {
      status = kExitBatchError;
    }
  });
  const CopiesReported copies(host, showsBytes ? &progress : nullptr);

  // The folders' names as this batch finds them, whatever a batch before it moved.
  const std::unique_ptr<FolderEntries> folderNames = host.NewFolderNames();

  // What ended the batch, when something did: the error's own text last, as the window shows it,
  // and for a stamp, before it, the file, which stamp it is and what it holds.
  std::optional<std::string> stopped;
  try {
    RunRenameBatch(
        list, settings,
        BatchServices{files, plan.Photos, folderNames.get(), plan.Takeout, additions.Earlier},
        naming, host.Syntax(), &observer);
  } catch (const StampConvertError& error) {
    stopped = error.Path() + ": its " + StampName(error.Stamp()) + " stamp, " +
              StampFieldsText(error.Fields()) +
              ", is no valid date and time: " + texts.Encoded(error.Message());
  } catch (const Exception& error) {
    stopped = texts.Encoded(error.Message());
  } catch (const StopRequested&) {
    if (ending != nullptr) {
      ending->Stopped = true;
    }
  }
  report.Stop();
  if (ending != nullptr) {
    ending->Handled = reportObserver.Handled();
  }
  if (stopped) {
    const char* before = options.DryRun                          ? "nothing was renamed (dry run)"
                         : reportObserver.Summary().Renamed == 0 ? "nothing was renamed"
                         : settings.Moves.Copy                   ? "the copies made before it stay"
                                               : "the files before it keep their new names";
    err << kProgram << ": " << *stopped << '\n'
        << kProgram << ": the batch stopped at " << list.Entry(reportObserver.Handled()) << "; "
        << before << '\n';
    status = kExitBatchError;
  }
  const BatchSummary& summary = reportObserver.Summary();
  const char* done = settings.Moves.Copy ? (options.DryRun ? " to copy, " : " copied, ")
                                         : (options.DryRun ? " to rename, " : " renamed, ");
  out << summary.Renamed << done << summary.Kept << " kept, " << summary.PassedOver
      << " passed over" << (options.DryRun ? " (dry run)" : "") << '\n';
  report.TellDuration(false);
  return status;
}

int Rename(const CommandOptions& options, HostServices& host, const NamingContext& naming,
           const OwnTexts& texts, const RunStreams& streams) {
  std::ostream& err = streams.Err;
  RenamePlan plan;
  if (!PlanRename(options, host, err, plan)) {
    return kExitUsage;
  }
  const std::unique_ptr<FolderWalker> folders =
      options.Recursive ? host.NewFolderWalker() : nullptr;
  if (options.Recursive && folders == nullptr) {
    return Usage(err, "--recursive is not available in this build");
  }
  std::optional<PackedBatchList> list = CollectPaths(options, host, err);
  if (!list) {
    return kExitUsage;
  }
  // From here on the run shows itself, once it has lasted a second: the walk, the look at the
  // sizes, the batch. Its streams are written through report alone until it stops.
  RunProgress progress;
  progress.BeginListing(list->Count());
  ReportStreams report(streams.Out, err, streams.Progress, streams.SetupFor(options, true),
                       progress);
  report.Start();
  if (folders != nullptr) {
    list = Walked(*list, *folders, report.Err(), report.ShowsProgress() ? &progress : nullptr);
  }
  return ReportedBatch(*list, options, plan, host, naming, texts, streams, report, progress, {},
                       nullptr);
}

}  // namespace

bool PlanRename(const CommandOptions& options, HostServices& host, std::ostream& err,
                RenamePlan& plan) {
  // What this build cannot do is refused before any file is looked at.
  const bool metadata = NamesSource(options, DateSource::Metadata);
  plan.Photos = metadata ? host.PhotoDates() : nullptr;
  if (metadata && plan.Photos == nullptr) {
    Usage(err, std::string(options.Taken ? "--taken" : "--date-from metadata") +
                   " is not available in this build (it has no exiv2 or libavformat)");
    return false;
  }
  const bool takeoutJsons = NamesSource(options, DateSource::Takeout);
  plan.Takeout = takeoutJsons ? host.TakeoutDates() : nullptr;
  if (takeoutJsons && plan.Takeout == nullptr) {
    Usage(err, "--date-from takeout is not available in this build (it reads no JSON)");
    return false;
  }
  BatchSettings& settings = plan.Settings;
  settings = options.Settings;
  if (options.IntoPictures) {
    std::string whyNot;
    settings.TargetFolder = host.PicturesFolder(whyNot);
    if (settings.TargetFolder.empty()) {
      Usage(err, "--into-pictures finds no pictures folder: " + whyNot);
      return false;
    }
  }
  if (!settings.TargetFolder.empty()) {
    if (FoldersOf(host.Files()).KindOf(settings.TargetFolder) != PathKind::Folder) {
      Usage(err, std::string(options.IntoPictures ? "--into-pictures" : "--into") +
                     " wants an existing folder, not '" + settings.TargetFolder + "'");
      return false;
    }
    // A folder part, as the batch joins it with each new name.
    if (host.Syntax().FolderDelimiters.find(settings.TargetFolder.back()) == std::string::npos) {
      settings.TargetFolder += host.Syntax().FolderDelimiters.front();
    }
  }
  return true;
}

int RenameList(PackedBatchList& list, const CommandOptions& options, const RenamePlan& plan,
               HostServices& host, const NamingContext& naming, const OwnTexts& texts,
               const RunStreams& streams, const BatchAdditions& additions, BatchEnding* ending) {
  RunProgress progress;
  progress.BeginListing(list.Count());
  ReportStreams report(streams.Out, streams.Err, streams.Progress, streams.SetupFor(options, true),
                       progress);
  report.Start();
  return ReportedBatch(list, options, plan, host, naming, texts, streams, report, progress,
                       additions, ending);
}

namespace {

int RunMode(const CommandOptions& options, HostServices& host, const RunStreams& streams) {
  std::ostream& out = streams.Out;
  std::ostream& err = streams.Err;
  switch (options.Mode) {
    case CommandMode::Help:
      out << HelpText();
      return kExitDone;
    case CommandMode::Version:
      out << kProgram << ' ' << VELMORA_VERSION << '\n';
      return kExitDone;
    case CommandMode::Undo:
      return UndoLastRun(options, host, streams);
    case CommandMode::Format:
    case CommandMode::Rename:
      break;
  }
  // Loaded once, before any file is looked at, as the window program does at start.
  RegionalValues regional(host.Locale(), host.Eras());
  regional.Load();
  const NamingContext naming = regional.Context();
  const OwnTexts texts(host);
  if (options.Mode == CommandMode::Format) {
    return FormatAt(options, naming, texts, out, err);
  }
  if (options.Watch) {
    return WatchFolders(options, host, naming, texts, streams);
  }
  return Rename(options, host, naming, texts, streams);
}

// The outcome of a run again, in a desktop notification: the last line of its report (the count,
// or what an undo did) and the first line it wrote to standard error, the first file kept and
// why, or what stopped it. A run that reported nothing has its first error as its summary.
void NotifyOutcome(HostServices& host, const std::string& lastReported,
                   const std::string& firstError, int status, std::ostream& err) {
  const std::string prefix = std::string(kProgram) + ": ";
  const std::string error = firstError.compare(0, prefix.size(), prefix) == 0
                                ? firstError.substr(prefix.size())
                                : firstError;
  const bool reported = !lastReported.empty();
  std::string summary = reported ? lastReported : error;
  if (summary.empty()) {
    summary = std::string(kProgram) + " ended with status " + std::to_string(status);
  }
  if (!host.ShowNotification(summary, reported ? error : std::string(), status != kExitDone) &&
      reported) {
    // Where no notification can be shown, the desktop session's log holds standard error: the
    // report's last line joins the errors there.
    err << prefix << summary << '\n';
  }
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, HostServices& host, std::ostream& out,
               std::ostream& err) {
  const std::variant<CommandOptions, UsageError> parsed = ParseCommandLine(args, host.Build());
  if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
    return Usage(err, usage->Problem);
  }
  const CommandOptions& options = std::get<CommandOptions>(parsed);
  // --help and --version end the command line where they stand, whatever came before them.
  const bool runs = options.Mode == CommandMode::Rename || options.Mode == CommandMode::Undo;
  const bool outIsTerminal = runs && host.OutputStreamIsTerminal();
  const bool errIsTerminal = runs && host.ErrorStreamIsTerminal();
  if (!options.Notify || !runs) {
    return RunMode(options, host, RunStreams{out, err, err, outIsTerminal, errIsTerminal});
  }
  // The streams go where they always go, and keep the lines the notification tells again.
  KeptLineBuffer report(*out.rdbuf(), KeptLineBuffer::Kept::Last);
  KeptLineBuffer errors(*err.rdbuf(), KeptLineBuffer::Kept::First);
  std::ostream reportStream(&report);
  std::ostream errorStream(&errors);
  // Standard error's unitbuf, each insertion written at once, and its tie, which writes what
  // standard output holds first.
  errorStream.flags(err.flags());
  errorStream.tie(err.tie());
  // The progress line goes to standard error itself: none of it is a line of the outcome.
  const int status = RunMode(
      options, host, RunStreams{reportStream, errorStream, err, outIsTerminal, errIsTerminal});
  reportStream.flush();
  errorStream.flush();
  NotifyOutcome(host, report.Line(), errors.Line(), status, err);
  return status;
}

}  // namespace velmora::cli
