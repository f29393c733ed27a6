#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/message.h"

namespace velmora::win32 {

class TApplication;

// A top-level window holding controls. A derived form declares message handlers by number
// (DispatchByNumber); every other message gets the standard handling.
class TForm {
 public:
  TForm(TApplication& owner, std::string className, std::string caption, int clientWidth,
        int clientHeight, int pixelsPerInch);
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  HWND Handle() const { return handle_; }
  const std::string& Caption() const { return caption_; }
  HFONT Font() const { return font_; }
  int FontCharacterHeight() const { return fontCharacterHeight_; }
  // The height of the text "0" in the window's font.
  int TextHeight() const { return textHeight_; }
  // The client size of the layout, fitted to the screen: the reference of the anchors.
  int DesignClientWidth() const { return clientWidth_; }
  int DesignClientHeight() const { return clientHeight_; }

  // Creates the native window and its controls; the creation parameters are filled by
  // CreateParams first. Runs once.
  void HandleNeeded();

  // The control that has the focus when the window is activated (ActiveControl).
  void SetActiveControl(TControl* control) { activeControl_ = control; }

 protected:
  struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int Width = CW_USEDEFAULT;
    int Height = CW_USEDEFAULT;
    HWND WndParent = nullptr;
  };
  // Fills the parameters of the native window about to be created.
  virtual void CreateParams(TCreateParams& params);
  // Finds the handler the class declares for the message's number and runs it; false when there
  // is none.
  virtual bool DispatchByNumber(TMessage& message);
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Takes a control of the layout; parent null for the window itself.
  template <class Control>
  Control* Own(std::unique_ptr<Control> control, TControl* parent) {
    Control* raw = control.get();
    if (parent == nullptr) {
      topLevel_.push_back(raw);
    } else {
      parent->AddChild(raw);
    }
    controls_.push_back(std::move(control));
    return raw;
  }
  // Fits the layout to the screen: on a screen other than 96 pixels per inch every edge and the
  // client size follow the font's text height.
  void FitToScreen();

 private:
  static LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void RegisterFormClass(const std::string& className, HICON icon);
  void ApplyAnchors();
  bool IsOurs(HWND window) const;

  TApplication& owner_;
  std::string className_;
  std::string caption_;
  int clientWidth_;
  int clientHeight_;
  int pixelsPerInch_;
  int fontCharacterHeight_ = 0;
  int textHeight_ = 0;
  HFONT font_ = nullptr;
  HWND handle_ = nullptr;
  TControl* activeControl_ = nullptr;
  HWND focusedBeforeDeactivation_ = nullptr;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<TControl*> topLevel_;
};

// A table entry binding a message number to a member handler of Form.
template <class Form>
struct MessageHandlerEntry {
  UINT Msg;
  void (Form::*Handler)(TMessage&);
};

template <class Form, std::size_t N>
bool DispatchToHandler(Form& form, const MessageHandlerEntry<Form> (&table)[N], TMessage& message) {
  for (const MessageHandlerEntry<Form>& entry : table) {
    if (entry.Msg == message.Msg) {
      (form.*entry.Handler)(message);
      return true;
    }
  }
  return false;
}

}  // namespace velmora::win32
