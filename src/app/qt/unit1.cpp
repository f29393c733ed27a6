#include "app/qt/unit1.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSysInfo>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/qt/files_dropped_event.h"
#include "app/qt/list_box_batch_list.h"
#include "app/qt/list_box_item_delegate.h"
#include "app/qt/list_box_items.h"
#include "app/qt/uri_list.h"
#include "app/qt/window_font.h"
#include "core/batch/rename_batch.h"
#include "core/path/path_split.h"
#include "platform/icu/ctype_character_set.h"
#include "platform/icu/thread_locale.h"

namespace velmora {

TForm1* Form1 = nullptr;

namespace {

// The client area the layout was drawn for, and the anchors' reference.
constexpr QSize kClientSize(421, 265);

QLabel* NewLabel(QWidget* parent, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setTextFormat(Qt::PlainText);
  // A label sizes itself to its text in the window's font; only its position is laid out.
  label->move(left, top);
  label->resize(label->sizeHint());
  return label;
}

QListView* NewListBox(QWidget* parent, QRect geometry, std::vector<std::string> items = {}) {
  auto* listBox = new QListView(parent);
  auto* model = new ListBoxItems(listBox);
  model->Append(std::move(items));
  listBox->setModel(model);
  listBox->setGeometry(geometry);
  listBox->setSelectionMode(QAbstractItemView::SingleSelection);
  listBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without uniform sizes the view measures every entry on its first layout, which takes about a
  // second for a hundred thousand dropped files.
  listBox->setUniformItemSizes(true);
  listBox->setItemDelegate(new ListBoxItemDelegate(listBox));
  return listBox;
}

QRadioButton* NewRadioButton(QWidget* parent, const char* text, QRect geometry) {
  auto* button = new QRadioButton(QString::fromUtf8(text), parent);
  button->setGeometry(geometry);
  return button;
}

std::vector<std::string> DraggedLocalFiles(const QMimeData* mime) {
  static const QString kUriList = QStringLiteral("text/uri-list");
  if (mime == nullptr || !mime->hasFormat(kUriList)) return {};
  const QByteArray uriList = mime->data(kUriList);
  const QByteArray hostName = QSysInfo::machineHostName().toUtf8();
  return LocalPathsFromUriList(
      std::string_view(uriList.constData(), static_cast<std::size_t>(uriList.size())),
      std::string_view(hostName.constData(), static_cast<std::size_t>(hostName.size())));
}

// A drop only reads the files, so it is taken as a copy (or a link). Taking it as a move would
// tell the source that the files are ours now, and a source may then delete its own.
Qt::DropAction HarmlessAction(Qt::DropActions possible, Qt::DropAction proposed) {
  if (proposed == Qt::CopyAction || proposed == Qt::LinkAction) return proposed;
  if (possible.testFlag(Qt::CopyAction)) return Qt::CopyAction;
  if (possible.testFlag(Qt::LinkAction)) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// The pattern is bytes in the character set the regional values were loaded in, so that the
// names it writes and the double-byte rules it scans by agree with it. A character that set
// cannot write keeps its UTF-8 bytes: a name with them beats a silently changed one.
std::string PatternBytes(const QString& text) {
  CtypeCharacterSet characterSet = CtypeCharacterSet::ForLocaleName(CurrentThreadLocale().Ctype);
  if (!characterSet.Utf8()) {
    const icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()),
                                     static_cast<int32_t>(text.size()));
    if (std::optional<std::string> bytes = characterSet.Encode(unicode)) return *bytes;
  }
  return text.toStdString();
}

BatchSettings SettingsOf(const TForm1& form) {
  BatchSettings settings;
  settings.Pattern = PatternBytes(form.Edit1->text());
  settings.Stamp = form.RadioButton1->isChecked() ? StampChoice::Creation : StampChoice::LastWrite;
  std::vector<std::string> extensions;
  const ListBoxItems& filter = ItemsOf(*form.FilterListBox);
  for (std::size_t i = 0; i < filter.Count(); ++i) extensions.push_back(filter.Item(i));
  settings.Extensions = ExtensionList(std::move(extensions));
  return settings;
}

}  // namespace

TForm1::TForm1(RegionalValues& regional, FileServices& files, QWidget* parent)
    : QWidget(parent), regional_(regional), files_(files), anchors_(kClientSize) {
  setWindowTitle(QStringLiteral("Velmora"));
  setFont(WindowFont());
  resize(kClientSize);
  CreateControls();

  anchors_.Add(ListBox1, Anchors::kRight | Anchors::kBottom);
  anchors_.Add(FilterListBox, Anchors::kBottom);

  setTabOrder(ListBox1, FilterListBox);
  setTabOrder(FilterListBox, Edit1);
  setTabOrder(Edit1, RadioButton2);
  // Qt's exclusive buttons are tab stops only while checked, so Tab enters the frame at the
  // checked one and passes over the other.
  setTabOrder(RadioButton2, RadioButton1);

  // The window takes every drop itself: a control that accepted drags would keep a file drop
  // from it, and the edit box would paste the path as text.
  for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
  setAcceptDrops(true);

  ListBox1->setFocus();
}

void TForm1::CreateControls() {
  // In the layout's order, which is also the controls' stacking order.
  Label1 = NewLabel(this, "対象拡張子", 4, 64);
  Label1->setEnabled(false);
  Label2 = NewLabel(this, "ファイル名フォーマット形式", 8, 40);
  Label3 = NewLabel(this, "(formatdatetime依存)", 304, 40);
  Label4 = NewLabel(this, "ファイルドロップを行うと", 8, 8);
  Label5 = NewLabel(this, "でファイル名を変更します。", 280, 8);

  ListBox1 = NewListBox(this, QRect(136, 80, 282, 181));
  FilterListBox = NewListBox(this, QRect(4, 80, 129, 181), {"bmp", "jpg", "png"});
  FilterListBox->setEnabled(false);

  Edit1 = new QLineEdit(QStringLiteral("yyyymmddhhnnss"), this);
  Edit1->setGeometry(136, 36, 165, 21);
  Edit1->setMaxLength(std::numeric_limits<int>::max());

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(116, 4, 157, 25);
  RadioButton2 = NewRadioButton(GroupBox1, "更新日時", QRect(80, 4, 69, 17));
  RadioButton1 = NewRadioButton(GroupBox1, "作成日時", QRect(4, 4, 73, 17));
  RadioButton2->setChecked(true);
}

void TForm1::WMDropFiles(FilesDroppedEvent& message) {
  ListBoxItems& entries = ItemsOf(*ListBox1);
  entries.Append(message.TakePaths());
  // Nothing is handled until the batch returns, so the list would not show its entries before.
  // Its lines are drawn in its viewport, which a repaint of the list box alone leaves for later.
  ListBox1->repaint();
  ListBox1->viewport()->repaint();
  ListBoxBatchList list(entries);
  RunRenameBatch(list, SettingsOf(*this), files_, regional_.Context(), kPosixPathSyntax);
}

bool TForm1::event(QEvent* event) {
  if (event->type() == FilesDroppedEvent::EventType()) {
    WMDropFiles(static_cast<FilesDroppedEvent&>(*event));
    return true;
  }
  return QWidget::event(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  dragCarriesFiles_ = !DraggedLocalFiles(event->mimeData()).empty();
  dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction action = HarmlessAction(event->possibleActions(), event->proposedAction());
  if (!dragCarriesFiles_ || action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void TForm1::dropEvent(QDropEvent* event) {
  dragCarriesFiles_ = false;
  std::vector<std::string> paths = DraggedLocalFiles(event->mimeData());
  const Qt::DropAction action = HarmlessAction(event->possibleActions(), event->proposedAction());
  if (paths.empty() || action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
  QCoreApplication::postEvent(this, new FilesDroppedEvent(std::move(paths)));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  anchors_.Apply(event->size());
  QWidget::resizeEvent(event);
}

}  // namespace velmora
