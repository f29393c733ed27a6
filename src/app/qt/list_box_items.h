#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

class QListView;

namespace velmora {

// The items of a list box: byte strings (paths as the file system spells them, extensions), each
// shown as one readable line. The bytes are the item's data; the text is made only for the lines
// a view draws, so a hundred thousand entries are listed at once.
class ListBoxItems final : public QAbstractListModel {
  Q_OBJECT

 public:
  // The data role that gives an item's exact bytes, as a QByteArray.
  static constexpr int kBytesRole = Qt::UserRole;

  explicit ListBoxItems(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Appends every item, in order, behind those there. Either all are appended or, when memory
  // runs out, none, and the list is as it was.
  void Append(std::vector<std::string> items);
  std::size_t Count() const { return items_.size(); }
  const std::string& Item(std::size_t index) const { return items_.at(index); }
  void Clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::string> items_;
};

// The items of a list box that the window made.
ListBoxItems& ItemsOf(const QListView& listBox);

}  // namespace velmora
