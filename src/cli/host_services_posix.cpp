#include <unistd.h>

#include "cli/host_services.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/media/media_date_service.h"
#include "platform/posix/journal_location.h"
#include "platform/posix/mapped_journal_file.h"
#include "platform/posix/posix_file_services.h"
#include "platform/posix/posix_folder_walker.h"

namespace velmora::cli {

namespace {

class PosixHostServices final : public HostServices {
 public:
  FileServices& Files() override { return files_; }
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target) override {
    return files_.ProbeMove(existing, target);
  }
  LocaleSource& Locale() override { return locale_; }
  EraTextService& Eras() override { return eras_; }
  PathSyntax Syntax() const override { return kPosixPathSyntax; }
  FolderWalker* Folders() override { return &folders_; }
  PhotoDateService* PhotoDates() override {
    // Only a batch that asks for dates taken sets up their readers, and each reader waits for
    // the first file that needs it.
    if (!photos_) {
      photos_ = std::make_unique<MediaDateService>();
    }
    return photos_.get();
  }
  std::unique_ptr<JournalFile> OpenJournal(const std::string& file, bool forRename,
                                           std::string& whyNot) override {
    std::string path = file;
    if (path.empty()) {
      path = posix::DefaultJournalPath(whyNot);
      if (path.empty() || (forRename && !posix::MakeJournalFolders(path, whyNot))) {
        return nullptr;
      }
    }
    auto journal = std::make_unique<posix::MappedJournalFile>(path);
    if (forRename && !journal->OpenForWriting(whyNot)) {
      whyNot = path + ": " + whyNot;
      return nullptr;
    }
    return journal;
  }
  bool ErrorStreamIsTerminal() const override { return ::isatty(STDERR_FILENO) == 1; }

 private:
  // A terminal tool runs batches of thousands: each lock lasts past its file's move, and the
  // descriptors are closed a few dozen at a time.
  PosixFileServices files_{PosixFileServices::LockHold::ThroughMove};
  IcuLocaleSource locale_;
  IcuEraTextService eras_;
  PosixFolderWalker folders_;
  std::unique_ptr<MediaDateService> photos_;
};

}  // namespace

std::unique_ptr<HostServices> MakeHostServices() {
  return std::make_unique<PosixHostServices>();
}

}  // namespace velmora::cli
