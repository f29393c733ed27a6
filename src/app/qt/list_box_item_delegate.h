#pragma once

#include <QStyledItemDelegate>

namespace velmora {

// Draws a list box's entries as plain text lines of one fixed height, the line height of the
// window's font in the layout, whatever margins the style would add around an item.
class ListBoxItemDelegate final : public QStyledItemDelegate {
 public:
  static constexpr int kItemHeight = 13;

  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace velmora
