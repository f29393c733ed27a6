#include "platform/win32/win32_locale_source.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace velmora::win32 {

std::optional<std::string> Win32LocaleSource::LocaleInfo(std::uint32_t type,
                                                         std::size_t bufferSize) {
  if (bufferSize == 0 || bufferSize > INT_MAX) {
    return std::nullopt;
  }
  // The buffer is exactly the size asked for: a value that does not fit makes the call fail with
  // ERROR_INSUFFICIENT_BUFFER, which is how the loader tells a one-byte separator from a longer
  // one.
  std::vector<char> buffer(bufferSize, '\0');
  const int length =
      GetLocaleInfoA(GetThreadLocale(), type, buffer.data(), static_cast<int>(bufferSize));
  if (length == 0) {
    return std::nullopt;
  }
  return std::string(buffer.data());
}

std::uint32_t Win32LocaleSource::ThreadLocale() {
  return GetThreadLocale();
}

bool Win32LocaleSource::DoubleByteEnabled() {
  return GetSystemMetrics(SM_DBCSENABLED) != 0;
}

std::optional<std::array<LeadByteRange, 6>> Win32LocaleSource::LeadByteRanges() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info)) {
    return std::nullopt;
  }
  static_assert(MAX_LEADBYTES == 12, "six pairs of first and last byte");
  std::array<LeadByteRange, 6> ranges;
  for (std::size_t pair = 0; pair < ranges.size(); ++pair) {
    ranges[pair] = LeadByteRange{info.LeadByte[2 * pair], info.LeadByte[2 * pair + 1]};
  }
  return ranges;
}

// A Windows whose ANSI code page is UTF-8 (the beta setting of Windows 10, or a manifest asking
// for it) hands the program UTF-8; every other ANSI code page is a single- or double-byte set.
bool Win32LocaleSource::Utf8Text() {
  return GetACP() == CP_UTF8;
}

void Win32LocaleSource::UseUserDefaultLocale() {
  SetThreadLocale(LOCALE_USER_DEFAULT);
}

}  // namespace velmora::win32
