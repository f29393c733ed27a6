#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace velmora::cli {

// A stream buffer that hands everything written to it on to another one as it comes, unchanged
// and unbuffered, and keeps one line of it, without its line end: the first line written, or the
// last whole one. So the outcome of a run can be told again elsewhere (--notify) from the very
// lines its streams carried, whatever wrote them.
class KeptLineBuffer final : public std::streambuf {
 public:
  enum class Kept { First, Last };

  KeptLineBuffer(std::streambuf& target, Kept kept) : target_(target), kept_(kept) {}

  // The first line, as far as it is written; or the last line that was ended.
  const std::string& Line() const { return line_; }

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override { return target_.pubsync(); }

 private:
  void Keep(std::string_view piece);

  std::streambuf& target_;
  const Kept kept_;
  std::string line_;
  bool firstEnded_ = false;  // Kept::First: the first line is whole
  std::string tail_;         // Kept::Last: what follows the last line end
};

}  // namespace velmora::cli
