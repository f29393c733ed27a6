#pragma once

#include <memory>

#include "core/naming/era_text_service.h"
#include "core/ports/file_services.h"
#include "core/regional/locale_source.h"
#include "core/regional/regional_values.h"
#include "framework/application.h"
#include "unit1.h"

namespace velmora::win32 {

// The program's start-up and end. Constructing it is the framework's start: the floating-point
// setting, the regional values loaded once, the application object with its title, icon and
// hidden window. Start gives the task-bar entry to the main window and creates Form1; Run shows
// it and handles messages until it is closed; destroying it destroys the window, then the
// application object.
class VelmoraProgram {
 public:
  // The system's own services.
  VelmoraProgram();
  // Given services, which outlive the program (the tests watch the regional reads this way).
  VelmoraProgram(LocaleSource& locale, EraTextService& eras, FileServices& files,
                 int pixelsPerInch);
  VelmoraProgram(const VelmoraProgram&) = delete;
  VelmoraProgram& operator=(const VelmoraProgram&) = delete;
  ~VelmoraProgram();

  void Start();
  // Returns the exit status: 0.
  int Run(int showCommand);

  TApplication& App() { return *application_; }
  RegionalValues& Regional() { return regional_; }

 private:
  struct OwnServices;
  VelmoraProgram(std::unique_ptr<OwnServices> own, int pixelsPerInch);

  std::unique_ptr<OwnServices> own_;
  LocaleSource& locale_;
  EraTextService& eras_;
  FileServices& files_;
  int pixelsPerInch_;
  RegionalValues regional_;
  std::unique_ptr<TApplication> application_;
};

}  // namespace velmora::win32
