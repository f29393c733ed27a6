#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text an error box shows for message: the message, with "." appended once when its last
// character (a whole UTF-8 sequence) sorts after "." in unsigned byte order. So a message ending
// in a control character, a space or a punctuation mark up to "." stays as it is, and one ending
// in a letter, a digit, "?", ":" or any non-ASCII character (the Japanese full stop included)
// gets a period. An empty message stays empty.
std::string ErrorBoxText(std::string_view message);

}  // namespace velmora
