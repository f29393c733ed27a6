#include "platform/icu/ctype_character_set.h"

#include <langinfo.h>
#include <locale.h>

#include <strings.h>
#include <bitset>
#include <cstdlib>
#include <cwchar>

namespace velmora {

namespace {

constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

// A C library locale object for LC_CTYPE alone, freed with the scope.
class CtypeLocale {
 public:
  explicit CtypeLocale(const std::string& name)
      : locale_(name.empty()
                    ? static_cast<locale_t>(nullptr)
                    : newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {}
  ~CtypeLocale() {
    if (locale_ != nullptr) {
      freelocale(locale_);
    }
  }
  CtypeLocale(const CtypeLocale&) = delete;
  CtypeLocale& operator=(const CtypeLocale&) = delete;

  locale_t Get() const { return locale_; }

 private:
  locale_t locale_;
};

// The bytes that open a character of two bytes, asked of the C library's multibyte conversion
// under the locale (for this thread only, so nothing else sees the switch). A set whose longest
// character is not two bytes is no double-byte set, UTF-8 among them.
std::bitset<256> ProbeLeadBytes(locale_t locale) {
  std::bitset<256> leads;
  locale_t previous = uselocale(locale);
  if (MB_CUR_MAX == 2) {
    for (unsigned byte = 1; byte < 256; ++byte) {
      std::mbstate_t state{};
      wchar_t wide = 0;
      char first = static_cast<char>(byte);
      // (size_t)-2: the byte begins a character that needs more bytes.
      if (std::mbrtowc(&wide, &first, 1, &state) == static_cast<std::size_t>(-2)) {
        leads.set(byte);
      }
    }
  }
  uselocale(previous);
  return leads;
}

std::array<LeadByteRange, 6> RangesOf(const std::bitset<256>& leads) {
  std::array<LeadByteRange, 6> ranges{};
  std::size_t count = 0;
  for (unsigned byte = 1; byte < 256 && count < ranges.size(); ++byte) {
    if (!leads.test(byte)) {
      continue;
    }
    unsigned last = byte;
    while (last + 1 < 256 && leads.test(last + 1)) {
      ++last;
    }
    ranges[count++] = {static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(last)};
    byte = last;
  }
  return ranges;
}

bool IsUtf8(const std::string& codeset) {
  return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "utf8") == 0;
}

}  // namespace

CtypeCharacterSet CtypeCharacterSet::ForLocaleName(const std::string& posixName) {
  CtypeCharacterSet set;
  CtypeLocale locale(posixName);
  set.codeset_ = locale.Get() != nullptr ? nl_langinfo_l(CODESET, locale.Get()) : kAsciiCodeset;
  if (IsUtf8(set.codeset_) || set.codeset_ == kAsciiCodeset) {
    set.utf8_ = true;
    return set;
  }
  set.utf8_ = false;
  std::bitset<256> leads = ProbeLeadBytes(locale.Get());
  set.doubleByte_ = leads.any();
  if (set.doubleByte_) {
    set.leadBytes_ = RangesOf(leads);
  }
  UErrorCode status = U_ZERO_ERROR;
  set.converter_.reset(ucnv_open(set.codeset_.c_str(), &status));
  if (U_FAILURE(status)) {
    set.converter_.reset();
  } else {
    // A character the set cannot write stops the conversion instead of becoming a substitute.
    ucnv_setFromUCallBack(set.converter_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
  }
  return set;
}

std::optional<std::string> CtypeCharacterSet::Encode(const icu::UnicodeString& text) {
  if (utf8_) {
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
  }
  if (!converter_) {
    // A set ICU cannot convert to still holds ASCII as every set on this system does.
    std::string bytes;
    for (int32_t i = 0; i < text.length(); ++i) {
      char16_t unit = text.charAt(i);
      if (unit >= 0x80) {
        return std::nullopt;
      }
      bytes.push_back(static_cast<char>(unit));
    }
    return bytes;
  }
  ucnv_resetFromUnicode(converter_.get());
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      ucnv_fromUChars(converter_.get(), nullptr, 0, text.getBuffer(), text.length(), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter_.get());
  ucnv_fromUChars(converter_.get(), bytes.data(), length, text.getBuffer(), text.length(), &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace velmora
