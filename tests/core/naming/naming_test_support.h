#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime/date_serial.h"
#include "core/naming/era_text_service.h"
#include "core/naming/format_date_serial.h"
#include "core/naming/naming_context.h"
#include "core/naming/regional_formats.h"
#include "core/naming/system_locale.h"

// Non-ASCII bytes in these tests are written as escapes: the Windows build compiles the sources
// with cp932 as execution character set, which would re-encode any literal character.
namespace velmora::naming_test {

inline DateSerial At(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                     std::uint16_t hour = 0, std::uint16_t minute = 0, std::uint16_t second = 0,
                     std::uint16_t millisecond = 0) {
  return MakeDateSerial(year, month, day, hour, minute, second, millisecond);
}

// An era service that answers from a script, one answer per picture (no answer: the request
// fails), and records every request.
class ScriptedEraService final : public EraTextService {
 public:
  struct Request {
    std::uint16_t Year;
    std::uint16_t Month;
    std::uint16_t Day;
    std::string Picture;
    friend bool operator==(const Request&, const Request&) = default;
    friend void PrintTo(const Request& r, std::ostream* os) {
      *os << r.Year << "-" << r.Month << "-" << r.Day << " " << r.Picture;
    }
  };

  std::map<std::string, std::string, std::less<>> Answers;
  bool Raises = false;
  std::vector<Request> Requests;

  std::optional<std::string> EraText(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     std::string_view picture) override {
    Requests.push_back(Request{year, month, day, std::string(picture)});
    if (Raises) throw std::runtime_error("era service broke down");
    const auto answer = Answers.find(picture);
    if (answer == Answers.end()) return std::nullopt;
    return answer->second;
  }
};

// The lead bytes of Japanese Windows' code page 932.
inline SystemLocale Cp932Locale() {
  SystemLocale locale;
  locale.FarEastLocale = true;
  for (unsigned byte = 0x81; byte <= 0x9F; ++byte) locale.LeadByteSet.set(byte);
  for (unsigned byte = 0xE0; byte <= 0xFC; ++byte) locale.LeadByteSet.set(byte);
  locale.PrimaryLanguage = 0x11;
  return locale;
}

// Everything a call reads besides pattern and value, at fallback values unless a test changes it.
struct NamingSetup {
  RegionalFormats Formats;
  SystemLocale Locale;
  ScriptedEraService Eras;

  std::string Format(std::string_view pattern, DateSerial value) {
    return FormatDateSerial(pattern, value, NamingContext{Formats, Locale, Eras});
  }
};

// One row of a table: the pattern, the value, the text it must give. Most rows are checked again
// with neutral bytes around them ("[" and "]" are no pattern letters), so a token is known to
// consume exactly its own bytes; rows where the end of the pattern matters say so.
struct FormatCase {
  std::string Pattern;
  DateSerial Value;
  std::string Want;
  bool AlsoWithTextAround = true;
};

inline void ExpectFormats(NamingSetup& setup, const std::vector<FormatCase>& cases) {
  for (const FormatCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "pattern " << testing::PrintToString(row.Pattern));
    EXPECT_EQ(setup.Format(row.Pattern, row.Value), row.Want);
    if (row.AlsoWithTextAround) {
      EXPECT_EQ(setup.Format("[" + row.Pattern + "]", row.Value), "[" + row.Want + "]");
    }
  }
}

}  // namespace velmora::naming_test
