/*
 * Keeps the style's width for each item but fixes every row at kItemHeight pixels.
 */
#include "app/qt/list_box_item_delegate.h"

namespace velmora {

QSize ListBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
}

}  // namespace velmora
