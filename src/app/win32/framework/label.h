#pragma once

#include "framework/control.h"

namespace velmora::win32 {

// A line of text that takes no focus and sizes itself to its text in the window's font. Drawn
// greyed while disabled.
class TLabel final : public TControl {
 public:
  using TControl::TControl;

 protected:
  CreateParams MakeCreateParams() const override;
  void AfterCreate() override;
};

}  // namespace velmora::win32
