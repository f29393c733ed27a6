#pragma once

// Runs the real velmora-rename, with its standard streams in files of a temporary folder.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/test_files.h"

namespace velmora::testing {

// text with each line break and the indent after it made one space, as a reader of --help takes
// an option's wrapped lines: a phrase is found wherever the wrapping broke it.
inline std::string Unwrapped(const std::string& text) {
  std::string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      joined += text[i];
      continue;
    }
    joined += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') {
      ++i;
    }
  }
  return joined;
}

struct CommandResult {
  int Status = -1;  // the exit status; -1 when the command did not exit by itself
  std::string Out;
  std::string Err;
  // The bytes its reads took, from any file (rchar of /proc/PID/io): cached or not, held open
  // or opened anew, what a read of a hole in a sparse file hands over too.
  std::uint64_t BytesRead = 0;
  // The bytes its writes gave (wchar): to its streams, and a copy's data, by write, sendfile
  // or copy_file_range alike. What a shared map takes (the journal) is not counted.
  std::uint64_t BytesWritten = 0;
};

// The state folder of every program the tests run, made once per test program, so that the
// command's journal never lands in the user's own ~/.local/state.
inline const std::string& TestStateHome() {
  static const TempFolder home;
  return home.Path();
}

// In a child about to run the program: the test's state folder, then the variables of env
// ("NAME=value" sets, "NAME" alone unsets).
inline void SetChildEnvironment(const std::vector<std::string>& env) {
  ::setenv("XDG_STATE_HOME", TestStateHome().c_str(), 1);
  for (const std::string& entry : env) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      ::unsetenv(entry.c_str());
    } else {
      ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
  }
}

inline std::vector<char*> ArgvOf(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  return argv;
}

// The bytes the child's reads took and its writes gave, once it has ended and before it is
// waited for, while the kernel still keeps its counts.
inline void CountIo(pid_t child, CommandResult& result) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
    return;
  }
  const std::string io = ReadFile("/proc/" + std::to_string(child) + "/io");
  const auto count = [&io](const std::string& field) -> std::uint64_t {
    const std::size_t at = io.find(field + ": ");
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + field.size() + 2));
  };
  result.BytesRead = count("rchar");
  result.BytesWritten = count("wchar");
}

inline int StatusOf(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// inChild, when given, runs in the child just before the program starts.
inline CommandResult RunProgram(const std::string& program, std::vector<std::string> args,
                                const std::string& input = {},
                                const std::vector<std::string>& env = {},
                                void (*inChild)() = nullptr) {
  TestStateHome();
  TempFolder streams;
  WriteFile(streams / "in", input);
  const std::string in = streams / "in";
  const std::string out = streams / "out";
  const std::string err = streams / "err";
  std::vector<char*> argv = ArgvOf(program, args);
  const pid_t child = ::fork();
  if (child == 0) {
    const int inFd = ::open(in.c_str(), O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 ||
        ::dup2(errFd, 2) < 0) {
      ::_exit(127);
    }
    SetChildEnvironment(env);
    if (inChild != nullptr) {
      inChild();
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  CommandResult result;
  CountIo(child, result);
  result.Status = StatusOf(child);
  result.Out = ReadFile(out);
  result.Err = ReadFile(err);
  return result;
}

// The program with its standard output and error on pipes, as in a script's pipeline, standard
// error held from the start (with held): its pipe is full of other bytes, so that the program
// runs until its first write there and waits in it until Finish reads them. Finish reads both
// pipes to their ends, the other bytes left out, and waits for the program.
class PipedProgram {
 public:
  PipedProgram(const std::string& program, std::vector<std::string> args, bool held) {
    TestStateHome();
    std::vector<char*> argv = ArgvOf(program, args);
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      return;
    }
    if (held) {
      ::fcntl(err[1], F_SETFL, O_NONBLOCK);
      const std::string bytes(4096, kHeldByte);
      while (::write(err[1], bytes.data(), bytes.size()) > 0) {
        held_ += bytes.size();
      }
      // What is left of a piece that no longer fits is written in part.
      while (::write(err[1], bytes.data(), 1) == 1) {
        ++held_;
      }
      ::fcntl(err[1], F_SETFL, 0);
    }
    child_ = ::fork();
    if (child_ == 0) {
      const int inFd = ::open("/dev/null", O_RDONLY);
      if (inFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) {
        ::_exit(127);
      }
      SetChildEnvironment({});
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~PipedProgram() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      StatusOf(child_);
    }
    for (const int pipe : {out_, err_}) {
      if (pipe >= 0) {
        ::close(pipe);
      }
    }
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool Started() const { return child_ > 0; }
  CommandResult Finish() {
    CommandResult result;
    result.Err = ReadToEnd(err_).substr(held_);
    result.Out = ReadToEnd(out_);
    result.Status = StatusOf(child_);
    child_ = -1;
    return result;
  }

 private:
  static constexpr char kHeldByte = '.';

  static std::string ReadToEnd(int pipe) {
    std::string bytes;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(pipe, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  int out_ = -1;
  int err_ = -1;
  std::size_t held_ = 0;
  pid_t child_ = -1;
};

// The program on a new pseudo-terminal, as from an interactive shell, its output held from the
// start as a user's Ctrl-S holds it (with held): it runs until its first write to the terminal and
// waits in it until Resume, Ctrl-Q. Standard error goes to errFile instead, where one is named.
// Finish reads everything the terminal showed (standard output and error together) into Out, and
// the file into Err.
class TerminalProgram {
 public:
  TerminalProgram(const std::string& program, std::vector<std::string> args, bool held,
                  std::string errFile = {})
      : errFile_(std::move(errFile)) {
    TestStateHome();
    std::vector<char*> argv = ArgvOf(program, args);
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
      return;
    }
    // Ctrl-S and Ctrl-Q hold the output and let it go, as on a user's terminal.
    struct termios modes {};
    ::tcgetattr(slave, &modes);
    modes.c_iflag |= IXON;
    ::tcsetattr(slave, TCSANOW, &modes);
    if (held) {
      Type('\x13');
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      const int errFd =
          errFile_.empty() ? slave : ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (errFd < 0 || ::dup2(slave, 0) < 0 || ::dup2(slave, 1) < 0 || ::dup2(errFd, 2) < 0) {
        ::_exit(127);
      }
      ::close(master_);
      SetChildEnvironment({});
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(slave);
  }
  ~TerminalProgram() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      StatusOf(child_);
    }
    if (master_ >= 0) {
      ::close(master_);
    }
  }
  TerminalProgram(const TerminalProgram&) = delete;
  TerminalProgram& operator=(const TerminalProgram&) = delete;

  bool Started() const { return child_ > 0; }
  void Resume() { Type('\x11'); }
  CommandResult Finish() {
    CommandResult result;
    char buffer[65536];
    while (true) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) {
        break;  // EIO once the child has closed its side
      }
      result.Out.append(buffer, static_cast<std::size_t>(got));
    }
    result.Status = StatusOf(child_);
    child_ = -1;
    if (!errFile_.empty()) {
      result.Err = ReadFile(errFile_);
    }
    return result;
  }

 private:
  void Type(char key) const {
    if (::write(master_, &key, 1) != 1) {
      throw std::runtime_error("cannot write to the terminal");
    }
  }

  std::string errFile_;
  int master_ = -1;
  pid_t child_ = -1;
};

// Waits until done answers true, at most limit (which only a hang reaches); whether it did.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace velmora::testing
