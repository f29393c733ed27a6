#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// The locale values the regional loader reads, numbered as the Windows LOCALE_ constants are.
namespace locale_value {
inline constexpr std::uint32_t kSDate = 0x1D;
inline constexpr std::uint32_t kSTime = 0x1E;
inline constexpr std::uint32_t kSShortDate = 0x1F;
inline constexpr std::uint32_t kSLongDate = 0x20;
inline constexpr std::uint32_t kITime = 0x23;
inline constexpr std::uint32_t kITLZero = 0x25;
inline constexpr std::uint32_t kS1159 = 0x28;
inline constexpr std::uint32_t kS2359 = 0x29;
inline constexpr std::uint32_t kITimeMarkPosn = 0x1005;
inline constexpr std::uint32_t kICalendarType = 0x1009;
inline constexpr std::uint32_t kSDayName1 = 0x2A;          // Monday; ... kSDayName1 + 6 is Sunday
inline constexpr std::uint32_t kSAbbrevDayName1 = 0x31;    // Monday
inline constexpr std::uint32_t kSMonthName1 = 0x38;        // January
inline constexpr std::uint32_t kSAbbrevMonthName1 = 0x44;  // January
}  // namespace locale_value

// One lead-byte range of the ANSI code page, first and last byte included.
struct LeadByteRange {
  std::uint8_t First = 0;
  std::uint8_t Last = 0;
};

// The user's regional settings as the loader queries them: shaped like the Windows national-
// language calls, so the Windows build answers with the real calls and other platforms with
// their own data.
class LocaleSource {
 public:
  virtual ~LocaleSource() = default;
  // The locale value `type` of the thread's locale, read into a buffer of bufferSize bytes
  // (terminator included). No value when the query fails, also when the value does not fit.
  virtual std::optional<std::string> LocaleInfo(std::uint32_t type, std::size_t bufferSize) = 0;
  // The thread's locale id; its low 16 bits are the language id.
  virtual std::uint32_t ThreadLocale() = 0;
  // Whether the system handles double-byte character sets.
  virtual bool DoubleByteEnabled() = 0;
  // The ANSI code page's lead-byte ranges, ended by a pair of two zero bytes where fewer than
  // six. No value when they cannot be obtained.
  virtual std::optional<std::array<LeadByteRange, 6>> LeadByteRanges() = 0;
  // Whether the text of the locale's character set is UTF-8 (never true on Windows).
  virtual bool Utf8Text() = 0;
  // Makes the thread take the user's default locale again, before a reload.
  virtual void UseUserDefaultLocale() = 0;
};

}  // namespace velmora
