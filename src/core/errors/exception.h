#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velmora {

// The one error family of the program. Each error carries the text the user is shown; the text
// is a byte string in the program's character set (UTF-8 on Linux, the ANSI code page on Windows,
// where the sources are compiled with that execution character set).
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A date or time that cannot be made into a DateSerial.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A floating-point value that cannot be turned into a millisecond count.
class EInvalidOp : public Exception {
 public:
  using Exception::Exception;
};

// An integer division whose quotient does not fit its result.
class EIntDivError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace velmora
