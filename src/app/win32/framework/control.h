#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/anchors.h"

namespace velmora::win32 {

// A control with a native window of a system class (or one of ours), placed by its layout
// bounds and anchors. Its window procedure runs each message inside a catch that hands an error
// to the application's error display, as every window of the program does.
class TControl {
 public:
  TControl(std::string name, const Bounds& bounds, unsigned anchors);
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  const std::string& Name() const { return name_; }
  HWND Handle() const { return handle_; }
  // The bounds of the layout, fitted to the screen; the reference for the anchors.
  const Bounds& DesignBounds() const { return design_; }
  unsigned Anchors() const { return anchors_; }
  // Place in the tab order of its parent; negative for a control that takes no focus.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }

  // The text, whole: the caption of a label or button, the contents of an edit box.
  std::string Text() const;
  void SetText(const std::string& text);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Multiplies every edge by textHeight ÷ 13 (the scaling rule of the layout).
  virtual void ScaleBy(int textHeight);
  // Creates the native window as a child of parent, with the window's font.
  void CreateHandle(HWND parent, HFONT font);
  // Follows the parent's new client size by the anchors.
  void ApplyAnchors(int referenceWidth, int referenceHeight, int clientWidth, int clientHeight);

  // The controls inside this one (the radio buttons of a group box); empty for most.
  const std::vector<TControl*>& Children() const { return children_; }
  void AddChild(TControl* child) { children_.push_back(child); }

 protected:
  struct CreateParams {
    const char* ClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
  };
  virtual CreateParams MakeCreateParams() const = 0;
  // Runs once the native window exists: items, check state, size to text.
  virtual void AfterCreate() {}
  // The control's own handling; the default is the window class's procedure.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
  void SetDesignSize(int width, int height);
  HFONT Font() const { return font_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::string name_;
  Bounds design_;
  unsigned anchors_;
  int tabOrder_ = -1;
  std::string initialText_;
  bool initialEnabled_ = true;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  WNDPROC classProc_ = nullptr;
  std::vector<TControl*> children_;
};

}  // namespace velmora::win32
