/*
 * Passes every write straight on to the target buffer and keeps a copy of one line of it through
 * Keep, fed only with the bytes the target took. In Kept::First mode the text is collected up to
 * the first line end and then ignored. In Kept::Last mode the text after the latest line end waits
 * in tail_ until a later line end completes it into line_.
 */
#include "cli/kept_line_buffer.h"

namespace velmora::cli {

// An eof byte is a flush request, not a character: nothing is written, and not_eof reports
// success. Any real byte goes through xsputn, so it is passed on and kept the same way.
KeptLineBuffer::int_type KeptLineBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) {
    return traits_type::not_eof(byte);
  }
  const char one = traits_type::to_char_type(byte);
  return xsputn(&one, 1) == 1 ? byte : traits_type::eof();
}

std::streamsize KeptLineBuffer::xsputn(const char* bytes, std::streamsize count) {
  const std::streamsize written = target_.sputn(bytes, count);
  // Only the `written` bytes the target accepted are kept, so a short write never leaves a kept
  // line holding text the stream did not carry.
  Keep(std::string_view(bytes, static_cast<std::size_t>(written)));
  return written;
}

void KeptLineBuffer::Keep(std::string_view piece) {
  // In first-line mode, once a line end has been seen, later pieces change nothing.
  if (kept_ == Kept::First) {
    if (!firstEnded_) {
      const std::size_t end = piece.find('\n');
      line_.append(piece.substr(0, end));
      firstEnded_ = end != std::string_view::npos;
    }
    return;
  }
  // For example, with tail_ "ab" and the piece "c\nx", there is no earlier line end, so line_
  // becomes "abc" and tail_ becomes "x".
  const std::size_t lastEnd = piece.rfind('\n');
  if (lastEnd == std::string_view::npos) {
    tail_.append(piece);
    return;
  }
  // The line that this piece ends last began after the line end before it, in this piece or
  // in the tail before it.
  const std::size_t endBefore =
      lastEnd == 0 ? std::string_view::npos : piece.rfind('\n', lastEnd - 1);
  if (endBefore == std::string_view::npos) {
    line_ = tail_;
    line_.append(piece.substr(0, lastEnd));
  } else {
    line_.assign(piece.substr(endBefore + 1, lastEnd - endBefore - 1));
  }
  tail_.assign(piece.substr(lastEnd + 1));
}

}  // namespace velmora::cli
