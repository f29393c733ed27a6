// A drop of many files onto the window (the drag's URI list read, the list filled and painted,
// the batch run, the list emptied) next to velmora-rename on as many files, both on tmpfs.
// Prints the times of each run, the medians and their ratio, window / command; the goal is 1.1.
//   velmora_qt_drop_bench [FILES [RUNS]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/qt/list_box_items.h"
#include "app/qt/t_application.h"
#include "app/qt/unit1.h"

// Passed to posix_spawn, so the command runs with this process's whole environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds on the steady clock since start.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// count empty .jpg files, each last written one second after the one before, so that every one
// gets a name of its own.
std::vector<std::string> MakeFiles(const QTemporaryDir& folder, int count) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count));
  const std::time_t base = 1704445387;  // 2024-01-05
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%06d.jpg", i);
    paths.push_back(folder.path().toStdString() + name);
    const int fd = open(paths.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror(paths.back().c_str());
      std::exit(1);
    }
    const timespec times[2] = {{base + i, 0}, {base + i, 0}};
    futimens(fd, times);
    close(fd);
  }
  return paths;
}

// Counts how many of the old paths still exist. After a full rename every old name is gone, so 0
// means every file moved.
int FilesLeft(const std::vector<std::string>& paths) {
  int left = 0;
  struct stat status {};
  for (const std::string& path : paths) left += stat(path.c_str(), &status) == 0 ? 1 : 0;
  return left;
}

// Sends drag enter, move and drop events to the form's window, then delivers the form's posted
// events, so the work the drop queued finishes before the clock stops. Only this part is timed:
// making the form and the URI list is not.
double DropOnWindow(velmora::TApplication& application, const std::vector<std::string>& paths) {
  velmora::TForm1 form(application.Regional(), application.Files());
  form.show();
  // Without an exposed window there is nothing to time, so the benchmark stops with status 1.
  if (!QTest::qWaitForWindowExposed(&form)) std::exit(1);
  QByteArray uriList;
  for (const std::string& path : paths) {
    uriList += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
  }
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), uriList);
  QWindow* window = form.windowHandle();
  // One point serves enter, move and drop, so all three events land on the same widget.
  const QPoint onList(200, 150);

  const Clock::time_point start = Clock::now();
  QDragEnterEvent enter(onList, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(onList, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  QDropEvent drop(onList, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  QCoreApplication::sendPostedEvents(&form);
  const double seconds = SecondsSince(start);

  // The drop must empty the list and move every file; otherwise the program exits with status 1,
  // so a partial drop never yields a time.
  if (velmora::ItemsOf(*form.ListBox1).Count() != 0 || FilesLeft(paths) != 0) {
    std::fprintf(stderr, "the window left files unrenamed\n");
    std::exit(1);
  }
  return seconds;
}

// The list alone: filling it with the paths, and drawing it at once as a drop does.
void FillAndPaint(velmora::TApplication& application, const std::vector<std::string>& paths) {
  velmora::TForm1 form(application.Regional(), application.Files());
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) std::exit(1);
  velmora::ListBoxItems& items = velmora::ItemsOf(*form.ListBox1);
  Clock::time_point start = Clock::now();
  items.Append(paths);
  const double fill = SecondsSince(start);
  start = Clock::now();
  // repaint draws at once instead of scheduling an update, so the drawing falls inside the timing.
  form.ListBox1->repaint();
  form.ListBox1->viewport()->repaint();
  const double paint = SecondsSince(start);
  start = Clock::now();
  items.Clear();
  const double clear = SecondsSince(start);
  std::printf("list of %zu entries: filled in %.1f ms, painted in %.1f ms, emptied in %.1f ms\n",
              paths.size(), fill * 1e3, paint * 1e3, clear * 1e3);
}

// Writes the paths, one a line, to a file named after the folder plus ".list", so it sits beside
// the folder and not in it. It spawns command with --no-journal --files-from on that list, with
// stdout and stderr sent to /dev/null, and times from the spawn to waitpid.
double RunCommand(const std::string& command, const QTemporaryDir& folder,
                  const std::vector<std::string>& paths) {
  const std::string list = folder.path().toStdString() + ".list";
  {
    std::ofstream out(list, std::ios::binary);
    for (const std::string& path : paths) out << path << '\n';
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = command;
  // The window keeps no journal, and a benchmark has no business in the user's own.
  std::string noJournal = "--no-journal";
  std::string option = "--files-from";
  std::string listArgument = list;
  // posix_spawn takes non-const char*, so each argument lives in a local string whose buffer
  // outlives the spawn.
  char* argv[] = {program.data(), noJournal.data(), option.data(), listArgument.data(), nullptr};

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::perror(program.c_str());
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = SecondsSince(start);
  posix_spawn_file_actions_destroy(&actions);
  std::remove(list.c_str());

  // An exit other than 0, a signal, or any file still at its old path ends the program with status
  // 1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || FilesLeft(paths) != 0) {
    std::fprintf(stderr, "the command left files unrenamed\n");
    std::exit(1);
  }
  return seconds;
}

// values is a copy, so sorting it leaves the caller's order alone. For an even count this takes
// the upper middle value, e.g. index 2 of 4.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  // Uses the offscreen platform, so no display is needed, unless the caller already chose a
  // platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // atoi gives 0 for text that is not a number, so such an argument means zero files.
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  int qtArgc = 1;
  // Qt is shown only argv[0], so the benchmark's own arguments never reach Qt's option parsing.
  velmora::TApplication application(qtArgc, argv);

  std::vector<double> window;
  std::vector<double> command;
  for (int run = 0; run < runs; ++run) {
    // Two fresh folders on /dev/shm for each run, removed with their contents when they go out of
    // scope at the end of the run.
    QTemporaryDir forWindow(QStringLiteral("/dev/shm/velmora-bench-XXXXXX"));
    QTemporaryDir forCommand(QStringLiteral("/dev/shm/velmora-bench-XXXXXX"));
    if (!forWindow.isValid() || !forCommand.isValid()) {
      std::fprintf(stderr, "no tmpfs at /dev/shm\n");
      return 1;
    }
    const std::vector<std::string> windowFiles = MakeFiles(forWindow, files);
    const std::vector<std::string> commandFiles = MakeFiles(forCommand, files);
    // The list alone is measured once, in the first run, on the window's own files, before they
    // are dropped.
    if (run == 0) FillAndPaint(application, windowFiles);
    window.push_back(DropOnWindow(application, windowFiles));
    command.push_back(RunCommand(VELMORA_RENAME, forCommand, commandFiles));
    std::printf("run %d: window %.3f s, velmora-rename %.3f s\n", run + 1, window.back(),
                command.back());
  }
  // Above 1 means the window took longer than the command over the same number of files.
  const double ratio = Median(window) / Median(command);
  std::printf(
      "%d files: window %.3f s, velmora-rename %.3f s (medians of %d), ratio %.2f (goal 1.10)\n",
      files, Median(window), Median(command), runs, ratio);
  return 0;
}
