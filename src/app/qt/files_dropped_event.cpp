#include "app/qt/files_dropped_event.h"

namespace velmora {

QEvent::Type FilesDroppedEvent::EventType() {
  // The number of the files-dropped message, above Qt's own event numbers, when it is free.
  static const auto type =
      static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 0x0233));
  return type;
}

}  // namespace velmora
