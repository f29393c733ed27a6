#pragma once

#include <QEvent>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// The files-dropped message: posted to the window once a drop has been taken and finished, so
// that the batch runs after the drag protocol has been answered. A file manager waits for that
// answer, and would wait for a whole batch (and any error box) if the batch ran inside the drop.
// The event holds the dropped paths, in their order, as bytes; it is what a drop handle gives.
class FilesDroppedEvent final : public QEvent {
 public:
  static QEvent::Type EventType();

  explicit FilesDroppedEvent(std::vector<std::string> paths)
      : QEvent(EventType()), paths_(std::move(paths)) {}

  std::size_t Count() const { return paths_.size(); }
  const std::string& Path(std::size_t index) const { return paths_.at(index); }
  // The paths, taken out of the message: a drop is released once its paths are taken.
  std::vector<std::string> TakePaths() { return std::move(paths_); }

 private:
  std::vector<std::string> paths_;
};

}  // namespace velmora
