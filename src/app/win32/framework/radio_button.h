#pragma once

#include <string>

#include "framework/control.h"

namespace velmora::win32 {

// One of a group of buttons of the same parent of which exactly one is checked: checking one
// clears the others. The checked button is the group's tab stop, so the tab key enters the group
// at it.
class TRadioButton final : public TControl {
 public:
  TRadioButton(std::string name, const Bounds& bounds, unsigned anchors, bool checked);

  bool Checked() const;
  void SetChecked(bool checked);

 protected:
  CreateParams MakeCreateParams() const override;
  void AfterCreate() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FollowCheckWithTabStop();

  bool initialChecked_;
};

}  // namespace velmora::win32
