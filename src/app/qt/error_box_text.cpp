#include "app/qt/error_box_text.h"

#include "app/qt/utf8_sequence.h"

namespace velmora {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (message.empty()) return text;
  const std::string_view last =
      message.substr(message.size() - utf8::TrailingSequenceLength(message));
  // std::char_traits<char> compares as unsigned char, which is the byte order the rule means.
  if (last > std::string_view(".")) text.push_back('.');
  return text;
}

}  // namespace velmora
