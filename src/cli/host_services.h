#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command_build.h"
#include "core/batch/copy_progress.h"
#include "core/journal/journal_file.h"
#include "core/naming/era_text_service.h"
#include "core/path/path_split.h"
#include "core/ports/file_services.h"
#include "core/ports/folder_entries.h"
#include "core/ports/folder_walker.h"
#include "core/ports/photo_date_service.h"
#include "core/regional/locale_source.h"
#include "core/taken/takeout_date_service.h"
#include "core/watch/folder_events.h"
#include "core/watch/folder_looks.h"

namespace velmora::cli {

// What the command takes from the system it runs on. Each platform has one implementation,
// chosen by the build, so the command's own logic names no platform.
class HostServices {
 public:
  virtual ~HostServices() = default;
  virtual FileServices& Files() = 0;
  // What Files().Move would answer now, without moving anything: for a dry run.
  virtual MoveOutcome ProbeMove(const std::string& existing, const std::string& target) = 0;
  virtual LocaleSource& Locale() = 0;
  virtual EraTextService& Eras() = 0;
  virtual PathSyntax Syntax() const = 0;
  // The walk for --recursive, one for each run, as a walk visits no folder twice in its life;
  // null where this build has none.
  virtual std::unique_ptr<FolderWalker> NewFolderWalker() = 0;
  // The dates taken for --taken; null where this build has none.
  virtual PhotoDateService* PhotoDates() = 0;
  // The dates of Google Takeout JSONs, for --date-from takeout; null where this build has none.
  virtual TakeoutDateService* TakeoutDates() = 0;
  // The names in the folders, for sidecars and pairs, one for each batch: its listings are kept
  // as they stood before the batch moved anything, which the next batch must find anew.
  virtual std::unique_ptr<FolderEntries> NewFolderNames() = 0;
  // Where the file services tell what comes beside their answers (a source kept beside its copy;
  // copies not made durable, an error); null for no one. A build whose services tell nothing
  // ignores it. A run sets it through BatchNotices, for its own batch only.
  using Notice = std::function<void(const std::string& text, bool error)>;
  virtual void TellNotices(Notice notice) = 0;
  // Who the file services tell of the bytes of each copy as they go, and of their syncs; none to
  // tell nobody. A build whose services copy nothing ignores it.
  virtual void ReportCopiesTo(CopyProgress* progress) = 0;
  // The size of the file at path (a symbolic link's own) and the file system that holds it, for
  // the bytes a run will copy; none where it cannot be looked at, and in a build that copies
  // nothing.
  struct StoredFile {
    std::uint64_t Size = 0;
    std::uint64_t FileSystem = 0;
  };
  virtual std::optional<StoredFile> LookAt(const std::string& path) = 0;
  // The journal at file, or the host's own when file is empty. forRename: for a run that renames,
  // so the file is opened for writing at once (made when missing, with the folders of the host's
  // own). Null when this build keeps no journal (whyNot empty) or when it cannot be opened
  // (whyNot names the file and says why).
  virtual std::unique_ptr<JournalFile> OpenJournal(const std::string& file, bool forRename,
                                                   std::string& whyNot) = 0;
  // The desktop's pictures folder, for --into-pictures; empty, with whyNot, where there is none.
  virtual std::string PicturesFolder(std::string& whyNot) = 0;
  // Shows the outcome of a run in a desktop notification, for --notify: summary and body are the
  // command's texts as written to its streams. False where none could be shown.
  virtual bool ShowNotification(const std::string& summary, const std::string& body,
                                bool failed) = 0;
  // Whether standard error is a terminal, where progress can be redrawn in place; whether
  // standard output is one, where each renamed file is shown as it is done.
  virtual bool ErrorStreamIsTerminal() const = 0;
  virtual bool OutputStreamIsTerminal() const = 0;
  // Which build this is, for the options it lacks.
  virtual CommandBuild Build() const = 0;
  // The events of watched folders and the looks at them, for --watch; null where this build
  // watches nothing. One source of events at a time: it takes SIGINT and SIGTERM over.
  virtual std::unique_ptr<watch::FolderEvents> WatchEvents() = 0;
  virtual watch::FolderLooks* WatchLooks() = 0;

  // Whether nothing at all stands at path (not even a symbolic link), whyNot then in the
  // system's own words: a FILE argument that names nothing stops the run before it starts.
  virtual bool NamesNothing(const std::string& path, std::string& whyNot) = 0;
  // The most bytes a path can have here: a line of a list longer than this is no path.
  virtual std::size_t LongestPath() const = 0;

  // Reads the file at path, or standard input, from its start to its end, handing its bytes to
  // piece as they come (in pieces of any size), until piece answers false. False as soon as it
  // cannot be opened or a read fails, whyNot then in the system's own words; the pieces handed
  // so far are not taken back.
  using PieceSink = std::function<bool(std::string_view)>;
  virtual bool ReadWholeFile(const std::string& path, const PieceSink& piece,
                             std::string& whyNot) = 0;
  virtual bool ReadStandardInput(const PieceSink& piece, std::string& whyNot) = 0;
  // One of the program's own texts (resource_strings.h: UTF-8 in the Linux build, the ANSI code
  // page in the Windows build) in the character set of the locale the command runs under, for
  // its output. Never for a path or a name, which are bytes and are written as they are.
  virtual std::string EncodeOwnText(std::string_view text) = 0;
};

std::unique_ptr<HostServices> MakeHostServices();

// The notices of one batch go to notice while this lives, and to no one once it is gone: the
// host outlives the batch, whose report and status the notice writes into, and the next batch
// tells its own.
class BatchNotices {
 public:
  BatchNotices(HostServices& host, HostServices::Notice notice) : host_(host) {
    host_.TellNotices(std::move(notice));
  }
  ~BatchNotices() { host_.TellNotices(nullptr); }
  BatchNotices(const BatchNotices&) = delete;
  BatchNotices& operator=(const BatchNotices&) = delete;

 private:
  HostServices& host_;
};

// The same for the progress the file services tell of their copies.
class CopiesReported {
 public:
  CopiesReported(HostServices& host, CopyProgress* progress) : host_(host) {
    host_.ReportCopiesTo(progress);
  }
  ~CopiesReported() { host_.ReportCopiesTo(nullptr); }
  CopiesReported(const CopiesReported&) = delete;
  CopiesReported& operator=(const CopiesReported&) = delete;

 private:
  HostServices& host_;
};

}  // namespace velmora::cli
