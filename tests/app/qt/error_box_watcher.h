#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace velmora::testing {

// What an error box showed when the watcher found it.
struct SeenBox {
  QString Title;
  QString Text;
  Qt::TextFormat TextFormat = Qt::AutoText;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  Qt::WindowModality Modality = Qt::NonModal;
  bool FormBlocked = false;  // a click on the main window reached none of its controls
};

// Polls for the application's active modal box from a timer, as a user would see it, records
// it and presses its OK button. whileOpen runs once for each box before it is closed.
class ErrorBoxWatcher : public QObject {
 public:
  explicit ErrorBoxWatcher(std::function<void(QMessageBox&, SeenBox&)> whileOpen = {});
  const std::vector<SeenBox>& Seen() const { return seen_; }

 private:
  void Poll();
  QTimer timer_;
  std::function<void(QMessageBox&, SeenBox&)> whileOpen_;
  std::vector<SeenBox> seen_;
};

}  // namespace velmora::testing
