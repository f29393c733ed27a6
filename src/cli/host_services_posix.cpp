#include <unistd.h>

#include "cli/host_services.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/posix/posix_file_services.h"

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
  bool ErrorStreamIsTerminal() const override { return ::isatty(STDERR_FILENO) == 1; }

 private:
  PosixFileServices files_;
  IcuLocaleSource locale_;
  IcuEraTextService eras_;
};

}  // namespace

std::unique_ptr<HostServices> MakeHostServices() {
  return std::make_unique<PosixHostServices>();
}

}  // namespace velmora::cli
