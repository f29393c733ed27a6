#pragma once

#include <QPoint>
#include <Qt>

class QMimeData;
class QWidget;

namespace velmora::testing {

// Delivers a drag of mime to the window of target, at point at of target, as a platform plugin
// hands a drag over from the window system: an enter and a move event to the native window, then
// the drop when the move was accepted (a leave otherwise). Qt's window then finds the widget that
// takes drops under the point, as it does for a real drag. Returns the action the drop was taken
// with; Qt::IgnoreAction when the drag was refused.
Qt::DropAction DragAndDrop(QMimeData& mime, QWidget& target, QPoint at,
                           Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction);

}  // namespace velmora::testing
