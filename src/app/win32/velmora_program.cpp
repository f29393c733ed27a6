#include "velmora_program.h"

#include "platform/win32/floating_point_setup.h"
#include "platform/win32/win32_era_text_service.h"
#include "platform/win32/win32_file_services.h"
#include "platform/win32/win32_locale_source.h"

namespace velmora::win32 {

struct VelmoraProgram::OwnServices {
  Win32LocaleSource Locale;
  Win32EraTextService Eras;
  Win32FileServices Files;
};

namespace {

// The run time's set-up comes before anything computes; a member initialiser runs it first.
int SetUpRunTime(int pixelsPerInch) {
  SetUpFloatingPoint();
  return pixelsPerInch;
}

}  // namespace

VelmoraProgram::VelmoraProgram()
    : VelmoraProgram(std::make_unique<OwnServices>(), ScreenPixelsPerInch()) {}

// The services live in own, which the program keeps; moving the pointer leaves them in place.
VelmoraProgram::VelmoraProgram(std::unique_ptr<OwnServices> own, int pixelsPerInch)
    : VelmoraProgram(own->Locale, own->Eras, own->Files, pixelsPerInch) {
  own_ = std::move(own);
}

VelmoraProgram::VelmoraProgram(LocaleSource& locale, EraTextService& eras, FileServices& files,
                               int pixelsPerInch)
    : locale_(locale),
      eras_(eras),
      files_(files),
      pixelsPerInch_(SetUpRunTime(pixelsPerInch)),
      regional_(locale_, eras_) {
  regional_.Load();
  application_ = std::make_unique<TApplication>(regional_.Locale());
  application_->OnSettingChange = [this] { regional_.Reload(); };
}

VelmoraProgram::~VelmoraProgram() {
  application_.reset();
  Form1 = nullptr;
}

void VelmoraProgram::Start() {
  application_->Initialize();
  // Before the main window exists: it is created as a window of its own with the task-bar
  // button, and the hidden window gets none.
  application_->MainFormOnTaskBar = true;
  application_->CreateForm(Form1, files_, regional_, pixelsPerInch_);
}

int VelmoraProgram::Run(int showCommand) {
  application_->Run(showCommand);
  return 0;
}

}  // namespace velmora::win32
