#include <unistd.h>

#include "cli/host_services.h"
#include "platform/exiv2/exiv2_photo_date_service.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/posix/journal_location.h"
#include "platform/posix/mapped_journal_file.h"
#include "platform/posix/posix_file_services.h"
#include "platform/posix/posix_folder_entries.h"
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
    // exiv2 is set up only for a batch that asks for dates taken.
    if (!photos_) {
      photos_ = std::make_unique<Exiv2PhotoDateService>();
    }
    return photos_.get();
  }
  FolderEntries& FolderNames() override { return folderNames_; }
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
  CommandBuild Build() const override { return CommandBuild::Posix; }

 private:
  // A terminal tool runs batches of thousands: each lock lasts past its file's move, and the
  // descriptors are closed a few dozen at a time.
  PosixFileServices files_{PosixFileServices::LockHold::ThroughMove};
  IcuLocaleSource locale_;
  IcuEraTextService eras_;
  PosixFolderWalker folders_;
  PosixFolderEntries folderNames_;
  std::unique_ptr<Exiv2PhotoDateService> photos_;
};

}  // namespace

std::unique_ptr<HostServices> MakeHostServices() {
  return std::make_unique<PosixHostServices>();
}

}  // namespace velmora::cli
