#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/control.h"

namespace velmora::win32 {

// A plain list of text lines, single selection, not sorted, as high as its layout says (not
// trimmed to whole lines).
class TListBox final : public TControl {
 public:
  TListBox(std::string name, const Bounds& bounds, unsigned anchors,
           std::vector<std::string> items = {});

  // Raises EOutOfResources when the list refuses the line (its storage exhausted).
  void Add(const std::string& item);
  std::size_t Count() const;
  std::string Item(std::size_t index) const;
  void Clear();
  // Carries out the pending paint at once, while the caller goes on without handling messages.
  void Update();
  int ItemHeight() const;

 protected:
  CreateParams MakeCreateParams() const override;
  void AfterCreate() override;

 private:
  std::vector<std::string> initialItems_;
};

}  // namespace velmora::win32
