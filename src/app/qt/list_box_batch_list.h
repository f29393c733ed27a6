#pragma once

#include <string>

#include "app/qt/list_box_items.h"
#include "core/ports/batch_list.h"

namespace velmora {

// A list box's items as the batch list.
class ListBoxBatchList final : public BatchList {
 public:
  explicit ListBoxBatchList(ListBoxItems& items) : items_(items) {}

  std::size_t Count() const override { return items_.Count(); }
  std::string Entry(std::size_t index) const override { return items_.Item(index); }
  void Clear() override { items_.Clear(); }

 private:
  ListBoxItems& items_;
};

}  // namespace velmora
