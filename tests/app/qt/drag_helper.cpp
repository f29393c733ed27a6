/*
 * Simulates a drag and drop by sending enter, move and then drop or leave events straight to the
 * target's native window, so Qt routes them as it does a real drag.
 */
#include "drag_helper.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

namespace velmora::testing {

Qt::DropAction DragAndDrop(QMimeData& mime, QWidget& target, QPoint at, Qt::DropActions actions) {
  QWindow* window = target.window()->windowHandle();
  // Events sent to the window take window coordinates, so the point is mapped from the target's
  // own.
  const QPoint point = target.mapTo(target.window(), at);

  QDragEnterEvent enter(point, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  const Qt::DropAction entered = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;

  QDragMoveEvent move(point, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  move.setDropAction(entered);
  QCoreApplication::sendEvent(window, &move);
  // A refused enter or move ends the drag with a leave, as the window system would, and no drop is
  // sent.
  if (!move.isAccepted() || entered == Qt::IgnoreAction) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return Qt::IgnoreAction;
  }

  QDropEvent drop(point, actions, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace velmora::testing
