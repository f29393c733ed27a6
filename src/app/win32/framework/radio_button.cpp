#include "framework/radio_button.h"

#include <utility>

namespace velmora::win32 {

TRadioButton::TRadioButton(std::string name, const Bounds& bounds, unsigned anchors, bool checked)
    : TControl(std::move(name), bounds, anchors), initialChecked_(checked) {}

TControl::CreateParams TRadioButton::MakeCreateParams() const {
  // WS_GROUP on the first button of the parent keeps the group to this parent's buttons.
  return {"BUTTON", BS_AUTORADIOBUTTON | (TabOrder() == 0 ? WS_GROUP : 0u), 0};
}

void TRadioButton::AfterCreate() {
  SetChecked(initialChecked_);
}

bool TRadioButton::Checked() const {
  if (Handle() == nullptr) return initialChecked_;
  return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool checked) {
  initialChecked_ = checked;
  if (Handle() != nullptr) {
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// An automatic radio button checks itself and clears its group with BM_SETCHECK, so every change
// of state, by mouse, keyboard or program, passes here.
LRESULT TRadioButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultHandling(message, wParam, lParam);
  if (message == BM_SETCHECK) FollowCheckWithTabStop();
  return result;
}

void TRadioButton::FollowCheckWithTabStop() {
  const LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
  const LONG_PTR wanted = Checked() ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP});
  if (wanted != style) SetWindowLongPtrA(Handle(), GWL_STYLE, wanted);
}

}  // namespace velmora::win32
