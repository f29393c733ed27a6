#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// A process the end-to-end test started; its standard output is kept in a pipe.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& display);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // stops it when it still runs

  // Waits up to seconds for the end; the exit status, or none when it still runs or was killed.
  std::optional<int> WaitForExit(double seconds);
  void Stop();
  std::string Output();  // all it printed so far

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string printed_;
  bool ended_ = false;
  std::optional<int> status_;
};

// An X server of the test's own (Xvfb on a free display), with the tools the test drives it by.
class XSession {
 public:
  XSession();
  ~XSession();  // stops the server; the programs on it must have been stopped before
  const std::string& Display() const { return display_; }
  bool Running() const { return pid_ > 0; }

  // The first visible window whose name matches the regular expression, waited for.
  std::optional<unsigned long> WaitForWindow(const std::string& namePattern, double seconds);
  struct Geometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  std::optional<Geometry> GeometryOf(unsigned long window);
  // Runs xdotool with the arguments on this display; true when it succeeded.
  bool XDoTool(const std::string& arguments);
  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  bool RequestClose(unsigned long window);

 private:
  std::string Capture(const std::string& command);
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace velmora::testing
