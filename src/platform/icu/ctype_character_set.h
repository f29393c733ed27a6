#pragma once

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/regional/locale_source.h"

namespace velmora {

// The character set of the user's LC_CTYPE locale, in which the program's text (patterns,
// names, paths) is bytes. Its facts come from the C library's own multibyte conversion; ICU's
// converters write ICU's texts into it.
//
// The C and POSIX locales (and a locale the C library does not have) name no character set of
// their own; the text is then taken as UTF-8, as file names on Linux are, ASCII being its
// first half.
class CtypeCharacterSet {
 public:
  // For a C library locale name.
  static CtypeCharacterSet ForLocaleName(const std::string& posixName);

  // The C library's name of the set, e.g. "UTF-8", "GBK", "BIG5".
  const std::string& Codeset() const { return codeset_; }
  bool Utf8() const { return utf8_; }
  // A set whose characters are one or two bytes, the first of two opening with a lead byte.
  bool DoubleByte() const { return doubleByte_; }
  // The lead bytes as ranges, ended by a pair of zero bytes where fewer than six. No value
  // unless DoubleByte().
  const std::optional<std::array<LeadByteRange, 6>>& LeadByteRanges() const { return leadBytes_; }

  // text in this set's bytes; no value when a character of it has none here.
  std::optional<std::string> Encode(const icu::UnicodeString& text);

 private:
  struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };

  std::string codeset_;
  bool utf8_ = true;
  bool doubleByte_ = false;
  std::optional<std::array<LeadByteRange, 6>> leadBytes_;
  std::unique_ptr<UConverter, ConverterClose> converter_;  // none for UTF-8
};

}  // namespace velmora
