/*
 * Gives the buffer its two write paths. overflow turns each single character into a one-byte
 * xsputn, and xsputn hands everything up to the piece's last line end to lines_ in one call. The
 * rest stays in pending_ until a later line end or Finish.
 */
#include "cli/whole_line_buffer.h"

namespace velmora::cli {

WholeLineBuffer::int_type WholeLineBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) {
    // End-of-file is no byte to write; not_eof reports success without handing anything on.
    return traits_type::not_eof(byte);
  }
  const char one = traits_type::to_char_type(byte);
  xsputn(&one, 1);
  return byte;
}

std::streamsize WholeLineBuffer::xsputn(const char* bytes, std::streamsize count) {
  const std::string_view piece(bytes, static_cast<std::size_t>(count));
  const std::size_t lastEnd = piece.rfind('\n');
  if (lastEnd == std::string_view::npos) {
    pending_.append(piece);
    return count;
  }
  if (pending_.empty()) {
    // Nothing waits, so the lines go on uncopied: "a\nb" hands "a\n" and keeps "b".
    lines_(piece.substr(0, lastEnd + 1));
  } else {
    pending_.append(piece.substr(0, lastEnd + 1));
    lines_(pending_);
    pending_.clear();
  }
  pending_.append(piece.substr(lastEnd + 1));
  return count;
}

void WholeLineBuffer::Finish() {
  if (!pending_.empty()) {
    lines_(pending_);
    pending_.clear();
  }
}

}  // namespace velmora::cli
