// A drag source of the end-to-end test's own, standing in for a file manager: a small window at
// the given place that, when the pointer moves on it with the left button down, starts a drag of
// the given files (their URI list, and their paths as plain text, as file managers offer them). It
// prints the action the drop was taken with ("copy", "link", "move" or "ignore") and runs on until
// stopped.
//   velmora-drag-source X Y FILE...
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(std::vector<QByteArray> paths) : paths_(std::move(paths)) {
    setWindowTitle(QStringLiteral("velmora drag source"));
  }

 protected:
  // As file managers do: the drag starts when the pointer moves with the button held.
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!event->buttons().testFlag(Qt::LeftButton) || started_) return;
    started_ = true;
    QByteArray uriList;
    QByteArray text;
    for (const QByteArray& path : paths_) {
      uriList += "file://" + path.toPercentEncoding("/") + "\r\n";
      text += path + "\n";
    }
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), uriList);
    mime->setData(QStringLiteral("text/plain"), text);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    const char* name = action == Qt::CopyAction   ? "copy"
                       : action == Qt::LinkAction ? "link"
                       : action == Qt::MoveAction ? "move"
                                                  : "ignore";
    std::printf("%s\n", name);
    std::fflush(stdout);
    // The drag returns once the drop is sent; the target asks for the data after that, so the
    // source stays, as a file manager would, until it is stopped.
  }

 private:
  std::vector<QByteArray> paths_;
  bool started_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: velmora-drag-source X Y FILE...\n");
    return 2;
  }
  std::vector<QByteArray> paths;
  for (int i = 3; i < argc; ++i) paths.emplace_back(argv[i]);
  DragSource source(std::move(paths));
  source.setGeometry(std::stoi(argv[1]), std::stoi(argv[2]), 120, 120);
  source.show();
  return QApplication::exec();
}
