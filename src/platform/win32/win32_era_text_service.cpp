/*
 * Formats one date in the thread locale's alternative calendar with a caller-given picture, and
 * returns nothing when GetDateFormatA fails.
 */
#include "platform/win32/win32_era_text_service.h"

#include <windows.h>

namespace velmora::win32 {

std::optional<std::string> Win32EraTextService::EraText(std::uint16_t year, std::uint16_t month,
                                                        std::uint16_t day,
                                                        std::string_view picture) {
  SYSTEMTIME date = {};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  // The picture is copied because GetDateFormatA needs a null-terminated string, which a
  // string_view need not be.
  const std::string pictureText(picture);
  char buffer[256] = {};
  if (GetDateFormatA(GetThreadLocale(), DATE_USE_ALT_CALENDAR, &date, pictureText.c_str(), buffer,
                     sizeof buffer) == 0) {
    return std::nullopt;
  }
  return std::string(buffer);
}

}  // namespace velmora::win32
