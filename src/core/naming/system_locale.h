#pragma once

#include <bitset>
#include <cstdint>

namespace velmora {

// Facts about the system's text. A default-constructed record holds the defaults that stand
// where the platform gives no value.
struct SystemLocale {
  bool FarEastLocale = false;  // the system handles double-byte character sets
  // Bytes that open a double-byte character; empty unless FarEastLocale is on.
  std::bitset<256> LeadByteSet;
  std::uint16_t PrimaryLanguage = 0x09;  // 10 bits
  std::uint8_t SubLanguage = 0x01;       // 6 bits
  // The text is UTF-8. UTF-8 is no double-byte set, so the scanners see its bytes one by one;
  // only rules that count characters of a name (the era-name rule) count whole UTF-8 sequences.
  bool Utf8Text = false;

  bool IsLeadByte(unsigned char byte) const { return LeadByteSet.test(byte); }

  friend bool operator==(const SystemLocale&, const SystemLocale&) = default;
};

}  // namespace velmora
