#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "cli/host_services.h"
#include "platform/desktop/desktop_notification.h"
#include "platform/desktop/user_folders.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/media/media_date_service.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/folders/posix_folder_entries.h"
#include "platform/posix/folders/posix_folder_walker.h"
#include "platform/posix/journal/journal_location.h"
#include "platform/posix/journal/mapped_journal_file.h"
#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/watch/inotify_folder_events.h"
#include "platform/posix/watch/posix_folder_looks.h"
#include "platform/takeout/takeout_json_reader.h"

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
    if (!piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      return true;
    }
  }
}

// Writes the program's UTF-8 texts in the character set of the LC_CTYPE locale the environment
// names (LC_ALL, else LC_CTYPE, else LANG), the one the ICU locale source writes the pattern's
// names in, so that a line the command writes holds one character set. The locale is looked up
// with newlocale, not set with setlocale: the process's own locale stays "C", so the system's
// texts (strerror) and every library's number formats stay as they were.
class OwnTextEncoder {
 public:
  OwnTextEncoder() {
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
      return;  // a locale never generated: the C library runs it as "C"
    }
    const std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    // The C and POSIX locales name ASCII, which holds none of the texts. They are no choice of a
    // user's but the default of scripts, services and containers, whose output is read on UTF-8
    // terminals and in UTF-8 logs; the ICU locale source takes them as UTF-8 for the same reason.
    if (codeset == "ANSI_X3.4-1968" || ::strcasecmp(codeset.c_str(), "UTF-8") == 0) {
      return;
    }
    // A character the set lacks (kana in Big5) becomes the C library's transliteration, at worst
    // "?": the user chose the set, and a line in it must stay valid text in it.
    converter_ = ::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
    converts_ = converter_ != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
  }
  ~OwnTextEncoder() {
    if (converts_) {
      ::iconv_close(converter_);
    }
  }
  OwnTextEncoder(const OwnTextEncoder&) = delete;
  OwnTextEncoder& operator=(const OwnTextEncoder&) = delete;

  std::string Encode(std::string_view text) {
    if (!converts_) {
      return std::string(text);
    }
    constexpr std::size_t kFailed = static_cast<std::size_t>(-1);
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    std::string encoded(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t done = 0;
    // The call without input writes the shift back to the initial state that a stateful set
    // (ISO-2022-JP) ends a text with.
    bool withInput = true;
    while (true) {
      char* out = encoded.data() + done;
      std::size_t outLeft = encoded.size() - done;
      const std::size_t result = withInput ? ::iconv(converter_, &in, &inLeft, &out, &outLeft)
                                           : ::iconv(converter_, nullptr, nullptr, &out, &outLeft);
      done = static_cast<std::size_t>(out - encoded.data());
      if (result == kFailed && errno == E2BIG) {
        encoded.resize(encoded.size() * 2);
        continue;
      }
      if (result == kFailed) {
        return std::string(text);  // not UTF-8 after all: the bytes as they are, rather than none
      }
      if (!withInput) {
        break;
      }
      withInput = false;
    }
    encoded.resize(done);
    return encoded;
  }

 private:
  iconv_t converter_{};
  bool converts_ = false;
};

class PosixHostServices final : public HostServices {
 public:
  // A terminal tool sorts a card into a library on another disk: a move between file systems
  // copies, and the source goes once its copy is durable.
  PosixHostServices() { files_.MoveAcrossFileSystems(); }

  FileServices& Files() override { return files_; }
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target) override {
    return files_.ProbeMove(existing, target);
  }
  LocaleSource& Locale() override { return locale_; }
  EraTextService& Eras() override { return eras_; }
  PathSyntax Syntax() const override { return kPosixPathSyntax; }
  std::unique_ptr<FolderWalker> NewFolderWalker() override {
    return std::make_unique<posix::PosixFolderWalker>();
  }
  PhotoDateService* PhotoDates() override {
    // Only a batch that asks for dates taken sets up their readers, and each reader waits for
    // the first file that needs it. The dates are read through the files the batch holds open,
    // by this reader on the batch's thread and by one of their own on each thread that reads
    // ahead.
    if (!photos_) {
      photos_ = std::make_unique<MediaDateService>();
      files_.ReadDatesWith(*photos_, [] { return std::make_unique<MediaDateService>(); });
    }
    return photos_.get();
  }
  TakeoutDateService* TakeoutDates() override {
    if (!takeout_) {
      takeout_ = std::make_unique<TakeoutJsonReader>();
    }
    return takeout_.get();
  }
  std::unique_ptr<FolderEntries> NewFolderNames() override {
    return std::make_unique<posix::PosixFolderEntries>();
  }
  void TellNotices(Notice notice) override { files_.TellNotices(std::move(notice)); }
  void ReportCopiesTo(CopyProgress* progress) override { files_.ReportCopiesTo(progress); }
  std::optional<StoredFile> LookAt(const std::string& path) override {
    struct statx file {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_SIZE,
                &file) != 0) {
      return std::nullopt;
    }
    return StoredFile{file.stx_size,
                      (std::uint64_t{file.stx_dev_major} << 32) | file.stx_dev_minor};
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
  std::string PicturesFolder(std::string& whyNot) override {
    return desktop::PicturesFolder(whyNot);
  }
  bool ShowNotification(const std::string& summary, const std::string& body, bool failed) override {
    // The name and the icon of the desktop program, whose package brings both.
    return desktop::ShowNotification({"Velmora", "velmora", summary, body, failed});
  }
  bool ErrorStreamIsTerminal() const override { return ::isatty(STDERR_FILENO) == 1; }
  bool OutputStreamIsTerminal() const override { return ::isatty(STDOUT_FILENO) == 1; }
  CommandBuild Build() const override { return CommandBuild::Posix; }
  std::unique_ptr<watch::FolderEvents> WatchEvents() override {
    return std::make_unique<posix::InotifyFolderEvents>();
  }
  watch::FolderLooks* WatchLooks() override { return &looks_; }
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
  bool NamesNothing(const std::string& path, std::string& whyNot) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      return false;
    }
    const int error = errno;
    whyNot = posix::SystemErrorText(error);
    return error == ENOENT || error == ENOTDIR;
  }
  // PATH_MAX counts the zero byte that ends a path.
  std::size_t LongestPath() const override { return PATH_MAX - 1; }
  std::string EncodeOwnText(std::string_view text) override {
    // The locale is looked at only by a run that has a text of its own to write.
    if (!encoder_) {
      encoder_ = std::make_unique<OwnTextEncoder>();
    }
    return encoder_->Encode(text);
  }

 private:
  // Before files_, which reads dates through it, so that it goes after files_.
  std::unique_ptr<MediaDateService> photos_;
  // A terminal tool runs batches of thousands: each lock lasts past its file's move, and the
  // descriptors are closed a few dozen at a time.
  posix::PosixFileServices files_{posix::PosixFileServices::LockHold::ThroughMove};
  IcuLocaleSource locale_;
  IcuEraTextService eras_;
  posix::PosixFolderLooks looks_;
  std::unique_ptr<TakeoutJsonReader> takeout_;
  std::unique_ptr<OwnTextEncoder> encoder_;
};

}  // namespace

std::unique_ptr<HostServices> MakeHostServices() {
  return std::make_unique<PosixHostServices>();
}

}  // namespace velmora::cli
