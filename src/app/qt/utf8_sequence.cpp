#include "app/qt/utf8_sequence.h"

namespace velmora::utf8 {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0U) == 0x80U;
}

// The length a lead byte announces; 0 for a byte that cannot open a sequence.
std::size_t AnnouncedLength(unsigned char lead) {
  if (lead < 0x80U) return 1;
  if (lead >= 0xC2U && lead <= 0xDFU) return 2;
  if (lead >= 0xE0U && lead <= 0xEFU) return 3;
  if (lead >= 0xF0U && lead <= 0xF4U) return 4;
  return 0;
}

}  // namespace

std::size_t LeadingSequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t announced = AnnouncedLength(static_cast<unsigned char>(text[0]));
  if (announced <= 1 || announced > text.size()) return 1;
  for (std::size_t i = 1; i < announced; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 1;
  }
  return announced;
}

std::size_t TrailingSequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  // A sequence is at most 4 bytes: its lead stands at most 3 continuation bytes back.
  std::size_t continuations = 0;
  while (continuations < 3 && continuations < text.size() &&
         IsContinuation(static_cast<unsigned char>(text[text.size() - 1 - continuations]))) {
    ++continuations;
  }
  if (continuations == 0 || continuations == text.size()) return 1;
  const std::size_t start = text.size() - 1 - continuations;
  const std::size_t length = continuations + 1;
  return LeadingSequenceLength(text.substr(start)) == length ? length : 1;
}

}  // namespace velmora::utf8
