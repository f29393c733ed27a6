/*
 * Asks FormatMessageA for the system's text of a Win32 error code, trims what follows the message,
 * and falls back to the number.
 */
#include "platform/win32/system_error_text.h"

#include <windows.h>

namespace velmora::win32 {

std::string SystemErrorText(std::uint32_t code) {
  char buffer[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  // A failed call returns length 0, so the text becomes "error " followed by the code in decimal.
  if (text.empty()) {
    text = "error " + std::to_string(code);
  }
  return text;
}

}  // namespace velmora::win32
