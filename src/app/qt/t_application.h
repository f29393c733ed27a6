#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <string_view>

#include "core/regional/regional_values.h"
#include "platform/icu/icu_era_text_service.h"
#include "platform/icu/icu_locale_source.h"
#include "platform/posix/services/posix_file_services.h"

namespace velmora {

class TForm1;

// The application object: its title (from the program file's name), its icon, the regional
// values loaded before any window exists and reloaded on every settings-change notice of the
// desktop, and the error display that every error escaping an event's handling goes to. Qt's own
// command-line options are Qt's; the program reads none of its own.
class TApplication final : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Creates the main window, shows it and handles events until it is closed. Always 0.
  int Run();

  // A modal error box, titled with the application title, showing message by the period rule,
  // with the error icon and one OK button. The program's windows take no input while it is open;
  // the active window and the keyboard focus return when it closes.
  void ReportError(std::string_view message);

  const std::string& Title() const { return title_; }
  RegionalValues& Regional() { return regional_; }
  FileServices& Files() { return files_; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::string title_;
  IcuLocaleSource localeSource_;
  IcuEraTextService eras_;
  RegionalValues regional_;
  posix::PosixFileServices files_;
  std::unique_ptr<TForm1> mainWindow_;
};

}  // namespace velmora
