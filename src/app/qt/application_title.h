#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The title of every error box, worked out from the program file's path (bytes as the system
// gives them): the name after the last "/", cut before its first ".", lower-cased from its second
// character on. The first character is taken whole, as one UTF-8 sequence, and stays as it is;
// only ASCII letters are lower-cased, since a byte rule cannot know other scripts' cases.
std::string ApplicationTitle(std::string_view programFile);

}  // namespace velmora
