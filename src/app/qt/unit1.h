#pragma once

#include <QWidget>

#include "app/qt/anchors.h"
#include "core/ports/file_services.h"
#include "core/regional/regional_values.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QRadioButton;
class QResizeEvent;

namespace velmora {

class FilesDroppedEvent;

// The main window. It is the drop target for every point of it: no control takes a file drop for
// itself, and a drop's paths are handed to WMDropFiles, which runs one rename batch over them.
class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  TForm1(RegionalValues& regional, FileServices& files, QWidget* parent = nullptr);

  // The controls, in their order of declaration; the window owns them.
  QListView* ListBox1;
  QListView* FilterListBox;
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QGroupBox* GroupBox1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton1;

  // The files-dropped message: lists the dropped paths in ListBox1, paints it, and runs the batch
  // over every entry. An error leaves it at once, with ListBox1 kept whole for the next drop.
  void WMDropFiles(FilesDroppedEvent& message);

 protected:
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();

  RegionalValues& regional_;
  FileServices& files_;
  Anchors anchors_;
  // Whether the drag over the window carries local files, decided once when it enters: asking a
  // drag from another program for its data again on every move would cost a round trip each time.
  bool dragCarriesFiles_ = false;
};

// The one main window; start-up sets it.
extern TForm1* Form1;

}  // namespace velmora
