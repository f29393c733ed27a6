/*
 * Starts and drives programs on a private Xvfb server for end-to-end tests. XSession spawns Xvfb
 * and reads the display number the server writes to descriptor 3. It then reaches the server's
 * windows by running xdotool through the shell with DISPLAY set, and RequestClose opens its own
 * Xlib connection on each call. ChildProcess spawns a program whose environment points at that
 * display, keeps its standard output in a pipe, and reaps it in WaitForExit or Stop; its
 * destructor stops it if it still runs.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

// The pointers point into the strings themselves, so the strings must stay alive and unchanged
// while the null-terminated array is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The environment of this process with DISPLAY set and the platform chosen for X.
std::vector<std::string> EnvironmentFor(const std::string& display) {
  std::vector<std::string> environment;
  // Each of the four variables is dropped before being appended again, so each one appears exactly
  // once in the child's environment.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string e(*entry);
    if (e.starts_with("DISPLAY=") || e.starts_with("QT_QPA_PLATFORM=") ||
        e.starts_with("WAYLAND_DISPLAY=") || e.starts_with("LSAN_OPTIONS=")) {
      continue;
    }
    environment.push_back(e);
  }
  environment.push_back("DISPLAY=" + display);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  // Under the sanitizers, leaks of the system libraries that Qt's X platform uses are not ours.
  environment.push_back("LSAN_OPTIONS=suppressions=" VELMORA_LEAK_SUPPRESSIONS);
  return environment;
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& display) {
  int pipeEnds[2];
  // O_CLOEXEC keeps both ends out of the child; the dup2 copy on standard output is a new
  // descriptor without that flag, so it survives the exec.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = EnvironmentFor(display);
  // posix_spawn does no PATH search, so argv[0] must be a path. The temporary pointer arrays live
  // until the end of the full expression, which covers the call. The call returns an error number
  // and does not set errno.
  const int failed = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, Pointers(args).data(),
                                 Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets reads see end of file once the child is gone.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
  if (failed != 0) {
    close(output_);
    throw std::runtime_error("cannot start " + args[0]);
  }
}

ChildProcess::~ChildProcess() {
  Stop();
  if (output_ >= 0) close(output_);
}

std::optional<int> ChildProcess::WaitForExit(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The loop polls every 20 ms. With seconds 0 it still checks once. status_ is set only on a
  // normal exit, so a child killed by a signal ends with ended_ true but returns none.
  while (!ended_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    Sleep(0.02);
  }
  return ended_ ? status_ : std::nullopt;
}

void ChildProcess::Stop() {
  if (ended_ || pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // After a 5 second grace for SIGTERM, SIGKILL and a blocking wait reap the child; status_ stays
  // empty.
  if (!WaitForExit(5)) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
  }
}

std::string ChildProcess::Output() {
  char buffer[512];
  pollfd ready{output_, POLLIN, 0};
  // A zero timeout reads only what is already buffered and never blocks. The text piles up in
  // printed_, so each call returns everything printed so far.
  while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    printed_.append(buffer, static_cast<std::size_t>(n));
  }
  return printed_;
}

XSession::XSession() {
  int displayPipe[2];
  if (pipe(displayPipe) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, displayPipe[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb", "-displayfd",  "3",         "-screen",
                                   "0",    "1024x768x24", "-nolisten", "tcp"};
  // posix_spawnp searches PATH. On failure pid_ is -1, so Running() is false and the destructor
  // does nothing.
  const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, Pointers(args).data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(displayPipe[1]);
  if (failed != 0) {
    close(displayPipe[0]);
    pid_ = -1;
    return;
  }
  // The server writes its display number once it takes connections.
  std::string number;
  char c = 0;
  pollfd ready{displayPipe[0], POLLIN, 0};
  while (poll(&ready, 1, 10000) > 0 && read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
  close(displayPipe[0]);
  // The server never reported a number, so it is stopped and marked as not running.
  if (number.empty()) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return;
  }
  display_ = ":" + number;
}

XSession::~XSession() {
  // Only the server is stopped and reaped; a pid_ of zero or less means none was started.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string XSession::Capture(const std::string& command) {
  // The command reaches the shell as it stands, so callers do their own quoting (WaitForWindow
  // wraps the pattern in single quotes). The result is empty if popen fails.
  const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

bool XSession::XDoTool(const std::string& arguments) {
  const std::string line = "DISPLAY=" + display_ + " xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

std::optional<unsigned long> XSession::WaitForWindow(const std::string& namePattern,
                                                     double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream ids(Capture("xdotool search --onlyvisible --name '" + namePattern + "'"));
    unsigned long id = 0;
    // Only the first id printed is taken; no output means the window is not there yet.
    if (ids >> id) return id;
    Sleep(0.1);
  }
  return std::nullopt;
}

std::optional<XSession::Geometry> XSession::GeometryOf(unsigned long window) {
  // Lines "KEY=value", as xdotool's --shell form writes them.
  std::istringstream shell(Capture("xdotool getwindowgeometry --shell " + std::to_string(window)));
  std::optional<int> x, y, width, height;
  for (std::string line; std::getline(shell, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // atoi gives 0 for a malformed value. A key that never appears makes the whole result none.
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  if (!x || !y || !width || !height) return std::nullopt;
  return Geometry{*x, *y, *width, *height};
}

bool XSession::RequestClose(unsigned long window) {
  ::Display* display = XOpenDisplay(display_.c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // Format 32 makes data.l hold longs: the protocol atom and a timestamp, as a window manager
  // sends them.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  // XFlush writes the queued request to the server before the connection closes.
  XFlush(display);
  XCloseDisplay(display);
  return sent != 0;
}

}  // namespace velmora::testing
