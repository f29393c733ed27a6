/*
 * Builds the main window from the layout table and handles files dropped on it. The constructor
 * turns the table into owned controls, binds the named members, fits the window to the screen and
 * gives the list focus. A drop appends each path to ListBox1 and repaints it. It then gathers the
 * pattern, the chosen stamp and the filter extensions, and runs the rename batch over the whole
 * list, which ListBoxBatchList reads straight from the control.
 */
#include "unit1.h"

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/batch/rename_batch.h"
#include "core/path/path_split.h"
#include "form1_layout.h"
#include "list_box_batch_list.h"

namespace velmora::win32 {

TForm1* Form1 = nullptr;

namespace {

// With this index, DragQueryFileA returns the number of dropped paths instead of copying one.
constexpr UINT kAllDroppedPaths = 0xFFFFFFFF;
constexpr UINT kDroppedPathBufferSize = 261;  // 260 bytes of path and its zero byte

// Releases the drop on every way out, also when the list refuses a path.
class DropHandle {
 public:
  explicit DropHandle(HDROP drop) : drop_(drop) {}
  // Copying is barred, so DragFinish runs once for each drop.
  DropHandle(const DropHandle&) = delete;
  DropHandle& operator=(const DropHandle&) = delete;
  ~DropHandle() { DragFinish(drop_); }
  HDROP Get() const { return drop_; }

 private:
  HDROP drop_;
};

}  // namespace

// The vertical pixels per inch of the screen's device context; the layout is scaled from 96.
int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixelsPerInch;
}

TForm1::TForm1(TApplication& owner, FileServices& files, const RegionalValues& regional,
               int pixelsPerInch)
    : TForm(owner, "TForm1", kForm1Caption, kForm1ClientWidth, kForm1ClientHeight, pixelsPerInch),
      files_(files),
      regional_(regional) {
  // ReadLayout comes first, because ListBox1 stays null until ReadLayout binds it.
  ReadLayout();
  FitToScreen();
  SetActiveControl(ListBox1);
}

void TForm1::ReadLayout() {
  struct Named {
    const char* Name;
    TControl* Control;
  };
  std::vector<Named> made;
  // Finds a control made earlier by name, so a parent must come before its children in
  // kForm1Layout. With no name, or a name not yet made, the control gets a null parent.
  auto parentOf = [&made](const char* name) -> TControl* {
    if (name == nullptr) return nullptr;
    for (const Named& n : made) {
      if (std::strcmp(n.Name, name) == 0) return n.Control;
    }
    return nullptr;
  };
  for (const ControlLayout& layout : kForm1Layout) {
    TControl* parent = parentOf(layout.Parent);
    TControl* control = nullptr;
    switch (layout.Kind) {
      case ControlKind::Label:
        control =
            Own(std::make_unique<TLabel>(layout.Name, layout.Position, layout.Anchors), parent);
        break;
      case ControlKind::ListBox:
        control = Own(std::make_unique<TListBox>(
                          layout.Name, layout.Position, layout.Anchors,
                          std::vector<std::string>(layout.Items.begin(), layout.Items.end())),
                      parent);
        break;
      case ControlKind::Edit:
        control =
            Own(std::make_unique<TEdit>(layout.Name, layout.Position, layout.Anchors), parent);
        break;
      case ControlKind::GroupBox:
        control =
            Own(std::make_unique<TGroupBox>(layout.Name, layout.Position, layout.Anchors), parent);
        break;
      case ControlKind::RadioButton:
        control = Own(std::make_unique<TRadioButton>(layout.Name, layout.Position, layout.Anchors,
                                                     layout.Checked),
                      parent);
        break;
    }
    // Text, enabled state and tab order are set the same way for every kind. TRadioButton chooses
    // WS_GROUP from the tab order set here.
    control->SetText(layout.Text);
    control->SetEnabled(layout.Enabled);
    control->SetTabOrder(layout.TabOrder);
    made.push_back({layout.Name, control});
  }
  auto bind = [&](auto*& member, const char* name) {
    // Casts whatever control carries the name to the member's type. Each name in the table must
    // therefore be of that member's kind.
    member = static_cast<std::remove_reference_t<decltype(*member)>*>(parentOf(name));
  };
  bind(ListBox1, "ListBox1");
  bind(FilterListBox, "FilterListBox");
  bind(Label1, "Label1");
  bind(Edit1, "Edit1");
  bind(Label2, "Label2");
  bind(Label3, "Label3");
  bind(Label4, "Label4");
  bind(Label5, "Label5");
  bind(GroupBox1, "GroupBox1");
  bind(RadioButton2, "RadioButton2");
  bind(RadioButton1, "RadioButton1");
}

void TForm1::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // The style alone makes the window the drop target of the shell's drag and drop; the controls
  // do not accept files, so a drop on any of them reaches the window.
  params.ExStyle |= WS_EX_ACCEPTFILES;
}

bool TForm1::DispatchByNumber(TMessage& message) {
  static constexpr MessageHandlerEntry<TForm1> kHandlers[] = {
      {WM_DROPFILES, &TForm1::WMDropFiles},
  };
  // WM_DROPFILES goes to WMDropFiles; any other message number falls through to the base form's
  // table.
  return DispatchToHandler(*this, kHandlers, message) || TForm::DispatchByNumber(message);
}

void TForm1::WMDropFiles(TMessage& message) {
  {
    // The inner scope calls DragFinish before the batch runs. If Add throws, the drop is still
    // released.
    DropHandle drop(reinterpret_cast<HDROP>(message.WParam));
    const UINT count = DragQueryFileA(drop.Get(), kAllDroppedPaths, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
      char path[kDroppedPathBufferSize] = {};
      DragQueryFileA(drop.Get(), index, path, kDroppedPathBufferSize);
      // Paths are added in drop order. A refused path raises EOutOfResources and leaves the
      // handler before the batch runs.
      ListBox1->Add(path);
    }
  }
  // No queued message is handled until the batch returns, so the list would not repaint by
  // itself meanwhile.
  ListBox1->Update();

  BatchSettings settings;
  settings.Pattern = Edit1->Text();
  // RadioButton1 checked names files by creation time; otherwise by last write time.
  settings.Stamp = RadioButton1->Checked() ? StampChoice::Creation : StampChoice::LastWrite;
  std::vector<std::string> extensions;
  // Each line of FilterListBox is one extension the batch takes.
  for (std::size_t item = 0; item < FilterListBox->Count(); ++item) {
    extensions.push_back(FilterListBox->Item(item));
  }
  settings.Extensions = ExtensionList(std::move(extensions));
  // The batch reads its entries through this adapter straight from ListBox1, so paths from earlier
  // drops that are still listed are included.
  ListBoxBatchList list(*ListBox1);
  RunRenameBatch(list, settings, files_, regional_.Context(), kWindowsPathSyntax);
  message.Result = 0;
}

}  // namespace velmora::win32
