#pragma once

// Runs the real velmora-rename, with its standard streams in files of a temporary folder.

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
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

// Runs the program on a new pseudo-terminal, as from an interactive shell; Out holds everything
// the terminal showed (standard output and error together).
inline CommandResult RunOnTerminal(const std::string& program, std::vector<std::string> args) {
  std::vector<char*> argv = ArgvOf(program, args);
  TestStateHome();
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    SetChildEnvironment({});
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  CommandResult result;
  if (child < 0) {
    return result;
  }
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) {
      break;  // EIO once the child has closed its side
    }
    result.Out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(master);
  result.Status = StatusOf(child);
  return result;
}

}  // namespace velmora::testing
