/*
 * Checks every 10 ms for a visible active modal message box, records what it shows, lets the
 * test's callback act on it, then closes it.
 */
#include "error_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>

namespace velmora::testing {

ErrorBoxWatcher::ErrorBoxWatcher(std::function<void(QMessageBox&, SeenBox&)> whileOpen)
    : whileOpen_(std::move(whileOpen)) {
  connect(&timer_, &QTimer::timeout, this, &ErrorBoxWatcher::Poll);
  timer_.start(10);
}

void ErrorBoxWatcher::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  SeenBox seen;
  seen.Title = box->windowTitle();
  seen.Text = box->text();
  seen.TextFormat = box->textFormat();
  seen.Icon = box->icon();
  seen.Buttons = box->standardButtons();
  seen.Modality = box->windowModality();
  if (whileOpen_) whileOpen_(*box, seen);
  seen_.push_back(seen);
  // Pressing OK closes the box as a user would; a box without OK is rejected so that its modal
  // loop still ends.
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box->reject();
  }
}

}  // namespace velmora::testing
