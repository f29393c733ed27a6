/*
 * Stores list-box entries as byte strings and serves them to Qt views as a flat list model. Append
 * and Clear wrap each change in Qt's insert or reset notifications, so attached views stay in
 * step.
 */
#include "app/qt/list_box_items.h"

#include <QFile>
#include <QListView>
#include <stdexcept>

namespace velmora {

void ListBoxItems::Append(std::vector<std::string> items) {
  if (items.empty()) return;
  // Reserving first is the only step that can fail; moving the strings in cannot.
  items_.reserve(items_.size() + items.size());
  const int first = static_cast<int>(items_.size());
  // Views must hear the new row range before the rows exist: appending three items behind five
  // announces rows 5 to 7.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(items.size()) - 1);
  for (std::string& item : items) items_.push_back(std::move(item));
  endInsertRows();
}

void ListBoxItems::Clear() {
  beginResetModel();
  items_.clear();
  // Also releases the capacity that a large batch left behind.
  items_.shrink_to_fit();
  endResetModel();
}

int ListBoxItems::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ListBoxItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  const std::string& item = items_[static_cast<std::size_t>(index.row())];
  const QByteArray bytes(item.data(), static_cast<qsizetype>(item.size()));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      // The file-name decoding runs only for the rows a view asks about.
      return QFile::decodeName(bytes);
    case kBytesRole:
      return bytes;
    default:
      return QVariant();
  }
}

ListBoxItems& ItemsOf(const QListView& listBox) {
  auto* items = qobject_cast<ListBoxItems*>(listBox.model());
  if (items == nullptr) throw std::logic_error("a list box without its items");
  return *items;
}

}  // namespace velmora
