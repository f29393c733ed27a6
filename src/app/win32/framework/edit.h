#pragma once

#include "framework/control.h"

namespace velmora::win32 {

// A one-line edit box without a limit on the length of its text.
class TEdit final : public TControl {
 public:
  using TControl::TControl;

 protected:
  CreateParams MakeCreateParams() const override;
  void AfterCreate() override;
};

}  // namespace velmora::win32
