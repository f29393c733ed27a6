#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::cli {

// A stream buffer that hands what is written to it on in whole lines: each piece it hands ends
// with a line end, however the writer cut it (an insertion at a time, as a stream writes `<<`).
// So a line written by parts reaches a shared stream as one, with nothing of another thread
// between its parts. What follows the last line end waits for its line end, or for Finish.
class WholeLineBuffer final : public std::streambuf {
 public:
  using Lines = std::function<void(std::string_view lines)>;

  explicit WholeLineBuffer(Lines lines) : lines_(std::move(lines)) {}

  // Hands on what waits for its line end, as it is.
  void Finish();

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;

 private:
  Lines lines_;
  std::string pending_;  // written since the last line end handed on
};

}  // namespace velmora::cli
