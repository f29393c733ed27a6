#pragma once

// The bytes a text of the program's comes out as under a locale, made by the C library's iconv
// (not by the code under test), for comparing the command's output byte for byte.

#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora::testing {

// utf8 in the character set codeset, a character the set lacks transliterated ("?" at worst).
inline std::string BytesIn(const std::string& codeset, const std::string& utf8) {
  const iconv_t converter = ::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
    throw std::runtime_error("iconv has no character set " + codeset);
  }
  std::string bytes(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* out = bytes.data();
  std::size_t outLeft = bytes.size();
  const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
  ::iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("iconv cannot write the text in " + codeset);
  }
  bytes.resize(bytes.size() - outLeft);
  return bytes;
}

}  // namespace velmora::testing
