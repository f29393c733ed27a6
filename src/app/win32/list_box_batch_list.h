#pragma once

#include <cstddef>
#include <string>

#include "core/ports/batch_list.h"
#include "framework/list_box.h"

namespace velmora::win32 {

// ListBox1 as the batch's list: the list box itself is the store of the batch's paths.
class ListBoxBatchList final : public BatchList {
 public:
  explicit ListBoxBatchList(TListBox& list) : list_(list) {}
  std::size_t Count() const override { return list_.Count(); }
  std::string Entry(std::size_t index) const override { return list_.Item(index); }
  void Clear() override { list_.Clear(); }

 private:
  TListBox& list_;
};

}  // namespace velmora::win32
