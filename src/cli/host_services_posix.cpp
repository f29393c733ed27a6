#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "cli/host_services.h"
#include "platform/exiv2/exiv2_photo_date_service.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/posix/journal_location.h"
#include "platform/posix/mapped_journal_file.h"
#include "platform/posix/posix_file_services.h"
#include "platform/posix/posix_folder_walker.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_descriptor.h"

namespace velmora::cli {

namespace {

// A list is read in pieces of this size, so that a list of a million paths never sits in memory
// twice, once as read and once packed.
constexpr std::size_t kListPiece = 64 * 1024;

bool ReadToEnd(int descriptor, const HostServices::PieceSink& piece, std::string& whyNot) {
  std::vector<char> buffer(kListPiece);
  while (true) {
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      whyNot = posix::SystemErrorText(errno);
      return false;
    }
    if (got == 0) {
      return true;
    }
    piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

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
  bool ReadWholeFile(const std::string& path, const PieceSink& piece,
                     std::string& whyNot) override {
    // No O_NONBLOCK: a list may well be a pipe (bash's <(find ...)) that is still being written.
    const posix::UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
      whyNot = posix::SystemErrorText(errno);
      return false;
    }
    return ReadToEnd(file.Get(), piece, whyNot);
  }
  bool ReadStandardInput(const PieceSink& piece, std::string& whyNot) override {
    return ReadToEnd(STDIN_FILENO, piece, whyNot);
  }

 private:
  // A terminal tool runs batches of thousands: each lock lasts past its file's move, and the
  // descriptors are closed a few dozen at a time.
  PosixFileServices files_{PosixFileServices::LockHold::ThroughMove};
  IcuLocaleSource locale_;
  IcuEraTextService eras_;
  PosixFolderWalker folders_;
  std::unique_ptr<Exiv2PhotoDateService> photos_;
};

}  // namespace

std::unique_ptr<HostServices> MakeHostServices() {
  return std::make_unique<PosixHostServices>();
}

}  // namespace velmora::cli
