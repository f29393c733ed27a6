#include "framework/error_box_text.h"

#include <cstddef>

namespace velmora::win32 {

std::string ErrorBoxText(std::string_view message, const SystemLocale& locale) {
  std::string text(message);
  if (text.empty()) {
    return text;
  }
  // The last character's start: characters are found from the front, since a trail byte can
  // look like a lead byte or like a single byte.
  std::size_t last = 0;
  for (std::size_t at = 0; at < text.size();) {
    last = at;
    const bool doubleByte =
        locale.IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size();
    at += doubleByte ? 2 : 1;
  }
  const bool wholeCharacterIsDoubleByte = text.size() - last == 2;
  // Any double-byte character opens with a lead byte above 0x7F, so it sorts after ".".
  if (wholeCharacterIsDoubleByte || static_cast<unsigned char>(text[last]) > '.') {
    text += '.';
  }
  return text;
}

}  // namespace velmora::win32
