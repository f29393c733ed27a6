#pragma once

#include <array>
#include <string>

namespace velmora {

// The regional values a name pattern draws on. A default-constructed record holds the fallback
// of every field, which is what a field keeps when the regional settings give no value.
struct RegionalFormats {
  char DateSep = '/';  // '\0': the pattern's "/" writes nothing
  char TimeSep = ':';  // '\0': the pattern's ":" writes nothing
  std::string ShortDatePattern = "m/d/yy";
  std::string LongDatePattern = "mmmm d, yyyy";
  std::string ShortTimePattern = "h:mm AMPM";
  std::string LongTimePattern = "h:mm:ss AMPM";
  std::string AmText = "am";
  std::string PmText = "pm";
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  // Sunday first.
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};

  friend bool operator==(const RegionalFormats&, const RegionalFormats&) = default;
};

}  // namespace velmora
