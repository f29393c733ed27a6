#include "core/naming/format_date_serial.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/naming/era_name_rule.h"
#include "core/naming/format_output.h"
#include "core/naming/lazy_date_serial_fields.h"
#include "core/naming/pattern_character.h"

namespace velmora {
namespace {

using naming_detail::CharacterAt;
using naming_detail::FormatOutput;
using naming_detail::LazyDateSerialFields;
using naming_detail::PatternCharacter;

// Regional patterns expand once: the top pattern is one level, an expansion the second, and a
// composite token inside an expansion finds no room for a third.
constexpr int kMaxRunningLevels = 2;

// The last letter before any letter of the level, and after a double-byte character.
constexpr char kNoLetter = ' ';

// What an empty pattern stands for: the date, and the time unless it is midnight.
constexpr std::string_view kEmptyPatternStandIn = "c";

constexpr char AsciiUpper(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

constexpr bool IsAsciiUpper(char byte) {
  return byte >= 'A' && byte <= 'Z';
}

constexpr bool IsQuote(char byte) {
  return byte == '"' || byte == '\'';
}

// The forms that start at an "a": ASCII letters match in either case, other bytes exactly.
constexpr std::string_view kAmPmForm = "AM/PM";
constexpr std::string_view kAPForm = "A/P";
constexpr std::string_view kAmPmTextForm = "AMPM";
constexpr std::string_view kLongDayForm = "AAAA";
constexpr std::string_view kShortDayForm = "AAA";

bool StartsWithForm(std::string_view text, std::string_view form) {
  if (text.size() < form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (AsciiUpper(text[i]) != form[i]) return false;
  }
  return true;
}

bool StartsTwelveHourForm(std::string_view text) {
  return StartsWithForm(text, kAmPmForm) || StartsWithForm(text, kAPForm) ||
         StartsWithForm(text, kAmPmTextForm);
}

// How many bytes from pos on equal typed; the run's first byte (just before pos) counts too.
std::size_t ConsumeRun(std::string_view pattern, std::size_t& pos, char typed) {
  const std::size_t start = pos;
  while (pos < pattern.size() && pattern[pos] == typed) ++pos;
  return pos - start + 1;
}

constexpr bool BeforeNoon(const TimeFields& time) {
  return time.Hour < 12;
}

// One formatting call: the shared output, the split of the value, the count of running levels.
class PatternFormatter {
 public:
  PatternFormatter(DateSerial value, const NamingContext& context)
      : context_(context), fields_(value) {}

  void RunLevel(std::string_view pattern);
  std::string Result() const { return std::string(output_.Text()); }

 private:
  // What one level keeps while it scans its pattern.
  struct Level {
    std::string_view Pattern;
    std::size_t Pos = 0;
    char LastLetter = kNoLetter;
    bool TwelveHour = false;
  };

  void Scan(Level& level);
  void WriteToken(Level& level, char typed, char token);
  void WriteAForm(Level& level);
  void WriteHour(Level& level, std::size_t count);
  bool LookAheadFindsTwelveHourForm(const Level& level) const;
  void WriteQuoted(Level& level, char quote);
  void WriteDateTimeComposite();
  void WriteEraYear(std::size_t count);
  void WriteEraName(std::size_t count);
  std::optional<std::string> RequestEraText(std::string_view picture);
  template <std::size_t N>
  void WriteName(const std::array<std::string, N>& names, unsigned number);

  bool CanNest() const { return runningLevels_ < kMaxRunningLevels; }

  const NamingContext& context_;
  LazyDateSerialFields fields_;
  FormatOutput output_;
  int runningLevels_ = 0;
};

void PatternFormatter::RunLevel(std::string_view pattern) {
  if (pattern.empty() || !CanNest()) return;
  ++runningLevels_;
  Level level;
  level.Pattern = pattern;
  Scan(level);
  --runningLevels_;
}

void PatternFormatter::Scan(Level& level) {
  const std::string_view pattern = level.Pattern;
  while (level.Pos < pattern.size()) {
    // Invariant: pattern[0, Pos) is formatted, token by token, into the output (as far as the
    // area holds), and Pos starts a character, never the second byte of a double-byte one.
    // LastLetter is the upper-case letter of this level's latest letter token ("M" already turned
    // into "N" where it meant minutes), or kNoLetter when a double-byte character came after it or
    // no letter came yet. TwelveHour is on once an AM/PM form was met or an hour's look-ahead found
    // one; it never goes off within the level.
    const PatternCharacter character = CharacterAt(pattern, level.Pos, context_.Locale);
    if (character.LeadByte) {
      output_.Write(pattern.substr(level.Pos, character.Length));
      level.Pos += character.Length;
      level.LastLetter = kNoLetter;
      continue;
    }
    const char typed = pattern[level.Pos++];
    char token = AsciiUpper(typed);
    if (IsAsciiUpper(token)) {
      // After an hour, "m" counts minutes.
      if (token == 'M' && level.LastLetter == 'H') token = 'N';
      level.LastLetter = token;
    }
    WriteToken(level, typed, token);
  }
}

void PatternFormatter::WriteToken(Level& level, char typed, char token) {
  const RegionalFormats& formats = context_.Formats;
  switch (token) {
    case 'Y': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      if (const DateFields* date = fields_.Date()) {
        if (count <= 2) {
          output_.WriteNumber(date->Year % 100u, 2);
        } else {
          output_.WriteNumber(date->Year, 4);
        }
      }
      return;
    }
    case 'M': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      if (const DateFields* date = fields_.Date()) {
        if (count <= 2) {
          output_.WriteNumber(date->Month, count);
        } else if (count == 3) {
          WriteName(formats.ShortMonthNames, date->Month);
        } else {
          WriteName(formats.LongMonthNames, date->Month);
        }
      }
      return;
    }
    case 'N': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      if (const TimeFields* time = fields_.Time())
        output_.WriteNumber(time->Minute, count == 1 ? 1 : 2);
      return;
    }
    case 'D': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      if (count == 5) return RunLevel(formats.ShortDatePattern);
      if (count >= 6) return RunLevel(formats.LongDatePattern);
      if (const DateFields* date = fields_.Date()) {
        if (count <= 2) {
          output_.WriteNumber(date->Day, count);
        } else if (count == 3) {
          WriteName(formats.ShortDayNames, date->DayOfWeek);
        } else {
          WriteName(formats.LongDayNames, date->DayOfWeek);
        }
      }
      return;
    }
    case 'H':
      return WriteHour(level, ConsumeRun(level.Pattern, level.Pos, typed));
    case 'S': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      if (const TimeFields* time = fields_.Time())
        output_.WriteNumber(time->Second, count == 1 ? 1 : 2);
      return;
    }
    case 'Z': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      if (const TimeFields* time = fields_.Time()) {
        output_.WriteNumber(time->Millisecond, count <= 2 ? count : 3);
      }
      return;
    }
    case 'T': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      return RunLevel(count == 1 ? formats.ShortTimePattern : formats.LongTimePattern);
    }
    case 'C':
      ConsumeRun(level.Pattern, level.Pos, typed);
      return WriteDateTimeComposite();
    case 'E': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      return WriteEraYear(count);
    }
    case 'G': {
      const std::size_t count = ConsumeRun(level.Pattern, level.Pos, typed);
      return WriteEraName(count);
    }
    case 'A':
      return WriteAForm(level);
    case '/':
      if (formats.DateSep != '\0') output_.Write(formats.DateSep);
      return;
    case ':':
      if (formats.TimeSep != '\0') output_.Write(formats.TimeSep);
      return;
    case '"':
    case '\'':
      return WriteQuoted(level, typed);
    default:
      output_.Write(typed);
      return;
  }
}

// The "a" just taken sits at Pos - 1. The forms are tried in a fixed order in which "AAAA" comes
// before "AAA", its own start. No run is counted: an "a" that starts no form is one byte.
void PatternFormatter::WriteAForm(Level& level) {
  const std::size_t start = level.Pos - 1;
  const std::string_view text = level.Pattern.substr(start);
  if (StartsWithForm(text, kAmPmForm)) {
    level.Pos = start + kAmPmForm.size();
    level.TwelveHour = true;
    if (const TimeFields* time = fields_.Time())
      output_.Write(text.substr(BeforeNoon(*time) ? 0 : 3, 2));
  } else if (StartsWithForm(text, kAPForm)) {
    level.Pos = start + kAPForm.size();
    level.TwelveHour = true;
    if (const TimeFields* time = fields_.Time()) output_.Write(text[BeforeNoon(*time) ? 0 : 2]);
  } else if (StartsWithForm(text, kAmPmTextForm)) {
    level.Pos = start + kAmPmTextForm.size();
    level.TwelveHour = true;
    if (const TimeFields* time = fields_.Time()) {
      output_.Write(BeforeNoon(*time) ? context_.Formats.AmText : context_.Formats.PmText);
    }
  } else if (StartsWithForm(text, kLongDayForm)) {
    level.Pos = start + kLongDayForm.size();
    if (const DateFields* date = fields_.Date())
      WriteName(context_.Formats.LongDayNames, date->DayOfWeek);
  } else if (StartsWithForm(text, kShortDayForm)) {
    level.Pos = start + kShortDayForm.size();
    if (const DateFields* date = fields_.Date())
      WriteName(context_.Formats.ShortDayNames, date->DayOfWeek);
  } else {
    output_.Write(text[0]);
  }
}

void PatternFormatter::WriteHour(Level& level, std::size_t count) {
  if (!level.TwelveHour && LookAheadFindsTwelveHourForm(level)) level.TwelveHour = true;
  const TimeFields* time = fields_.Time();
  if (time == nullptr) return;
  unsigned hour = time->Hour;
  if (level.TwelveHour) {
    if (hour == 0) {
      hour = 12;
    } else if (hour > 12) {
      hour -= 12;
    }
  }
  output_.WriteNumber(hour, count == 1 ? 1 : 2);
}

// From just after the hour's run: the first hour letter anywhere, or the first "a" outside
// quotes, ends the search. Both quote kinds flip one flag here, unlike in quoted text.
bool PatternFormatter::LookAheadFindsTwelveHourForm(const Level& level) const {
  const std::string_view pattern = level.Pattern;
  bool inQuotes = false;
  for (std::size_t pos = level.Pos; pos < pattern.size();) {
    const PatternCharacter character = CharacterAt(pattern, pos, context_.Locale);
    if (!character.LeadByte) {
      const char byte = pattern[pos];
      if (byte == 'h' || byte == 'H') return false;
      if (IsQuote(byte)) {
        inQuotes = !inQuotes;
      } else if (!inQuotes && (byte == 'a' || byte == 'A')) {
        return StartsTwelveHourForm(pattern.substr(pos));
      }
    }
    pos += character.Length;
  }
  return false;
}

void PatternFormatter::WriteQuoted(Level& level, char quote) {
  const std::string_view pattern = level.Pattern;
  const std::size_t start = level.Pos;
  std::size_t end = start;
  while (end < pattern.size()) {
    const PatternCharacter character = CharacterAt(pattern, end, context_.Locale);
    if (!character.LeadByte && pattern[end] == quote) break;
    end += character.Length;
  }
  output_.Write(pattern.substr(start, end - start));
  // An unclosed quote runs to the end of the level.
  level.Pos = end < pattern.size() ? end + 1 : end;
}

void PatternFormatter::WriteDateTimeComposite() {
  if (!CanNest()) return;
  RunLevel(context_.Formats.ShortDatePattern);
  const TimeFields* time = fields_.Time();
  // Milliseconds alone do not make a time worth writing.
  if (time == nullptr || (time->Hour == 0 && time->Minute == 0 && time->Second == 0)) return;
  output_.Write(' ');
  RunLevel(context_.Formats.LongTimePattern);
}

void PatternFormatter::WriteEraYear(std::size_t count) {
  const std::optional<std::string> year = RequestEraText(count <= 2 ? "yy" : "yyyy");
  if (!year) return;
  std::string_view written = *year;
  if (count == 1 && !written.empty() && written.front() == '0') written.remove_prefix(1);
  output_.Write(written);
}

void PatternFormatter::WriteEraName(std::size_t count) {
  const std::optional<std::string> name = RequestEraText("gg");
  if (!name) return;
  output_.Write(count == 1 ? naming_detail::ShortenEraName(*name, context_.Locale)
                           : std::string_view(*name));
}

// Every request goes to the service, whatever the system's calendar: the service alone knows
// whether the locale has eras.
std::optional<std::string> PatternFormatter::RequestEraText(std::string_view picture) {
  const DateFields* date = fields_.Date();
  if (date == nullptr) return std::nullopt;
  try {
    return context_.Eras.EraText(date->Year, date->Month, date->Day, picture);
  } catch (...) {
    // A service that raises has failed the request, which writes nothing.
    return std::nullopt;
  }
}

// Numbers outside the table never come from a value MakeDateSerial made; they write nothing.
template <std::size_t N>
void PatternFormatter::WriteName(const std::array<std::string, N>& names, unsigned number) {
  if (number >= 1 && number <= N) output_.Write(names[number - 1]);
}

}  // namespace

std::string FormatDateSerial(std::string_view pattern, DateSerial value,
                             const NamingContext& context) {
  PatternFormatter formatter(value, context);
  formatter.RunLevel(pattern.empty() ? kEmptyPatternStandIn : pattern);
  return formatter.Result();
}

}  // namespace velmora
