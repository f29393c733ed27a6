#pragma once

// A notify-send that records its calls instead of showing them: no notification server runs
// where the tests do. Put first on PATH, it writes each call into a file of its own: the process
// id of its parent, then its arguments, each ended by a NUL byte. Header only, like the other
// test files.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/posix/test_files.h"

namespace velmora::testing {

class NotificationRecorder {
 public:
  // status: what the recorder exits with; a notify-send that finds no server answers 1.
  explicit NotificationRecorder(int status = 0) {
    const std::string calls = "'" + calls_.Path() + "'";
    // Shell builtins only: the PATH of the program under test may hold nothing else.
    WriteFile(
        bin_ / "notify-send",
        "#!/bin/sh\n"
        "n=0\n"
        "for f in " +
            calls +
            "/*; do [ -e \"$f\" ] && n=$((n + 1)); done\n"
            "{ printf '%s\\0' \"$PPID\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > " +
            calls +
            "/$n\n"
            "exit " +
            std::to_string(status) + "\n");
    ::chmod((bin_ / "notify-send").c_str(), 0755);
  }

  // The folder that holds the recorder, to put first on PATH.
  const std::string& Bin() const { return bin_.Path(); }

  struct Call {
    long Parent = 0;                // the program that called notify-send
    std::vector<std::string> Args;  // what it was called with
  };
  // Every call so far, in order.
  std::vector<Call> Calls() const {
    std::vector<Call> calls;
    for (int index = 0;; ++index) {
      const std::string path = calls_ / std::to_string(index);
      if (!Exists(path)) {
        return calls;
      }
      const std::string bytes = ReadFile(path);
      Call call;
      for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        const std::string field = bytes.substr(start, end - start);
        if (start == 0) {
          call.Parent = std::stol(field);
        } else {
          call.Args.push_back(field);
        }
        start = end + 1;
      }
      calls.push_back(call);
    }
  }

 private:
  TempFolder bin_;
  TempFolder calls_;
};

}  // namespace velmora::testing
