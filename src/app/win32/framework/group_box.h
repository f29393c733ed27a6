#pragma once

#include "framework/control.h"

namespace velmora::win32 {

// A frame without a caption that holds its controls (the radio buttons) as children of its own
// window: they form one group, and the tab key enters the frame as part of the window's order.
class TGroupBox final : public TControl {
 public:
  using TControl::TControl;

 protected:
  CreateParams MakeCreateParams() const override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace velmora::win32
