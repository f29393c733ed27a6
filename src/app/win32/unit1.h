#pragma once

#include "core/ports/file_services.h"
#include "core/regional/regional_values.h"
#include "framework/edit.h"
#include "framework/form.h"
#include "framework/group_box.h"
#include "framework/label.h"
#include "framework/list_box.h"
#include "framework/radio_button.h"

namespace velmora::win32 {

// The main window: the eleven controls of its layout, the window style that accepts dropped
// files, and the rename batch of each drop.
class TForm1 final : public TForm {
 public:
  // files and regional: what the batch renames with and names by; they outlive the window.
  // pixelsPerInch: the screen's, which the layout is fitted to.
  TForm1(TApplication& owner, FileServices& files, const RegionalValues& regional,
         int pixelsPerInch);

  TListBox* ListBox1 = nullptr;
  TListBox* FilterListBox = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TRadioButton* RadioButton1 = nullptr;

  // The handler of WM_DROPFILES (0x0233): lists the dropped paths, then runs the batch over the
  // whole list.
  void WMDropFiles(TMessage& message);

 protected:
  void CreateParams(TCreateParams& params) override;
  bool DispatchByNumber(TMessage& message) override;

 private:
  void ReadLayout();

  FileServices& files_;
  const RegionalValues& regional_;
};

// The one instance; start-up sets it.
extern TForm1* Form1;

// The screen's pixels per inch, which the window's layout is fitted to.
int ScreenPixelsPerInch();

}  // namespace velmora::win32
