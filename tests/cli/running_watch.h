#pragma once

// velmora-rename --watch running beside a test, its streams in files of a temporary folder.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "platform/posix/test_files.h"

namespace velmora::testing {

// How many times text holds part.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class RunningWatch {
 public:
  // Starts program with args; env as RunProgram takes it.
  RunningWatch(const std::string& program, std::vector<std::string> args,
               const std::vector<std::string>& env = {}) {
    TestStateHome();
    std::vector<char*> argv = ArgvOf(program, args);
    const std::string out = streams_ / "out";
    const std::string err = streams_ / "err";
    child_ = ::fork();
    if (child_ == 0) {
      StreamsInChild("/dev/null", out, err);
      SetChildEnvironment(env);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~RunningWatch() {
    if (child_ > 0 && status_ == kRunning) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  RunningWatch(const RunningWatch&) = delete;
  RunningWatch& operator=(const RunningWatch&) = delete;

  std::string Out() const { return ReadFile(streams_ / "out"); }
  std::string Err() const { return ReadFile(streams_ / "err"); }
  // Whether its first run is over and it waits for what arrives.
  bool Watching() const { return Err().find("watching") != std::string::npos; }
  // Whether it has ended, by itself or by a signal; its status is then Status().
  bool Ended() {
    if (status_ == kRunning) {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
      }
    }
    return status_ != kRunning;
  }
  int Status() const { return status_; }
  // Holds it still, and lets it go on: what happens between the two reaches it in one read of
  // its events.
  void Pause() const { ::kill(child_, SIGSTOP); }
  void Resume() const { ::kill(child_, SIGCONT); }
  // Sends signal and waits for the end; the exit status, or -1 when it did not end in time.
  int Stop(int signal = SIGTERM) {
    ::kill(child_, signal);
    return WaitUntil([this] { return Ended(); }) ? status_ : -1;
  }

 private:
  static constexpr int kRunning = -2;
  static constexpr int kKilled = -3;

  TempFolder streams_;
  pid_t child_ = -1;
  int status_ = kRunning;
};

}  // namespace velmora::testing
