/*
 * Reads, writes and applies the shift a batch moves every date by. ParseDateShift walks the text
 * left to right with Digits, which advances a shared position, and sums the parts into signed
 * milliseconds. DateShiftText writes such a count back in the same form. ShiftDateSerial splits a
 * date into fields, recounts them as integer milliseconds from day 0, adds the shift, floors the
 * sum back into a day and a time of day, and rebuilds the value through MakeDateSerial, so a
 * shifted date has the same bits as one made from its fields directly.
 */
#include "core/datetime/date_shift.h"

#include <cstdio>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/detail/civil_days.h"

namespace velmora {

namespace {

constexpr std::int64_t kMsPerDay64 = kMsPerDay;
constexpr std::int32_t kFirstDayCount = detail::DayCountOf(1, 1, 1);           // -693'593
constexpr std::int32_t kLastDayCount = detail::DayCountOf(kLastYear, 12, 31);  // 2'958'465

// The largest sum ShiftDateSerial makes stays far inside 64 bits.
static_assert(kLastDayCount * kMsPerDay64 + kMsPerDay64 + kLargestShift < (std::int64_t{1} << 62));
static_assert(kFirstDayCount * kMsPerDay64 - kLargestShift > -(std::int64_t{1} << 62));

// A run of digits at text[position], at least least and at most most of them; its end goes to
// position. -1 when there are fewer.
std::int64_t Digits(std::string_view text, std::size_t& position, std::size_t least,
                    std::size_t most) {
  std::int64_t value = 0;  // [0, 9'999'999]: at most seven digits
  std::size_t count = 0;
  // Stops at the end, at a non-digit or after most digits, leaving position on the first byte not
  // read so the caller can check what follows.
  while (position < text.size() && count < most && text[position] >= '0' && text[position] <= '9') {
    value = value * 10 + (text[position] - '0');
    ++position;
    ++count;
  }
  return count < least ? -1 : value;
}

// Floored division by a day, so that a negative count lands on the day before and a time of day
// in [0, kMsPerDay).
constexpr std::int64_t FlooredDays(std::int64_t milliseconds) {
  const std::int64_t days = milliseconds / kMsPerDay64;
  // Integer division truncates toward zero, so a negative remainder means one day less: -1 ms
  // gives 0 with remainder -1, so day -1.
  return milliseconds % kMsPerDay64 < 0 ? days - 1 : days;
}

static_assert(FlooredDays(-1) == -1 && FlooredDays(0) == 0 && FlooredDays(kMsPerDay64) == 1 &&
              FlooredDays(-kMsPerDay64) == -1);

}  // namespace

std::optional<DateShift> ParseDateShift(std::string_view text) {
  std::size_t position = 0;
  bool backward = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    backward = text.front() == '-';
    ++position;
  }
  std::int64_t days = 0;
  // "D hh:mm" or "hh:mm": a day count is the digits before a blank.
  const std::size_t blank = text.find(' ', position);
  if (blank != std::string_view::npos) {
    days = Digits(text, position, 1, 7);
    if (days < 0 || position != blank) {
      return std::nullopt;
    }
    ++position;
  }
  const std::int64_t hours = Digits(text, position, 1, 2);
  if (hours < 0 || hours > 23 || position >= text.size() || text[position] != ':') {
    return std::nullopt;
  }
  ++position;
  // Minutes take exactly two digits, so "7:5" gives no value while "7:05" gives seven hours five
  // minutes.
  const std::int64_t minutes = Digits(text, position, 2, 2);
  if (minutes < 0 || minutes > 59) {
    return std::nullopt;
  }
  std::int64_t seconds = 0;
  if (position < text.size() && text[position] == ':') {
    ++position;
    seconds = Digits(text, position, 2, 2);
    if (seconds < 0 || seconds > 59) {
      return std::nullopt;
    }
  }
  // Trailing text is refused: in "01:00:000" the seconds read two digits and the third is left
  // over.
  if (position != text.size()) {
    return std::nullopt;
  }
  // "-1 02:30" gives 86,400,000 + 9,000,000 = 95,400,000 ms, then -95,400,000 for the minus sign.
  const std::int64_t milliseconds =
      days * kMsPerDay64 + hours * kMsPerHour + minutes * kMsPerMinute + seconds * kMsPerSecond;
  return DateShift{backward ? -milliseconds : milliseconds};
}

std::string DateShiftText(DateShift shift) {
  const bool backward = shift.Milliseconds < 0;
  const std::int64_t span = backward ? -shift.Milliseconds : shift.Milliseconds;
  const std::int64_t days = span / kMsPerDay64;
  // Milliseconds below a second are dropped here; a shift parsed from text holds whole seconds
  // only.
  const std::int64_t ofDay = span % kMsPerDay64 / kMsPerSecond;  // [0, 86'399] seconds
  char text[48];
  // The day part is written only when there is one, as the parser takes it as optional:
  // -95,400,000 ms gives "-1 02:30:00", 3,600,000 gives "+01:00:00".
  if (days > 0) {
    std::snprintf(text, sizeof text, "%c%lld %02lld:%02lld:%02lld", backward ? '-' : '+',
                  static_cast<long long>(days), static_cast<long long>(ofDay / 3600),
                  static_cast<long long>(ofDay / 60 % 60), static_cast<long long>(ofDay % 60));
  } else {
    std::snprintf(text, sizeof text, "%c%02lld:%02lld:%02lld", backward ? '-' : '+',
                  static_cast<long long>(ofDay / 3600), static_cast<long long>(ofDay / 60 % 60),
                  static_cast<long long>(ofDay % 60));
  }
  return text;
}

std::optional<DateSerial> ShiftDateSerial(DateSerial value, DateShift shift) {
  const SplitFields fields = SplitDateSerial(value);
  // The shift is added to an integer count of milliseconds, not to the double, so no rounding of
  // the double enters the sum.
  const std::int32_t dayCount =
      detail::DayCountOf(fields.Date.Year, fields.Date.Month, fields.Date.Day);
  const std::int64_t moved = dayCount * kMsPerDay64 +
                             detail::MsOfDayOf(fields.Time.Hour, fields.Time.Minute,
                                               fields.Time.Second, fields.Time.Millisecond) +
                             shift.Milliseconds;
  const std::int64_t movedDays = FlooredDays(moved);  // [kFirstDayCount, kLastDayCount] when valid
  // Past the last day of year 9999 or before the first of year 1 there is no value: 31 December
  // 9999 at 23:00 moved by two hours lands on a day after kLastDayCount.
  if (movedDays < kFirstDayCount || movedDays > kLastDayCount) {
    return std::nullopt;
  }
  const auto ofDay = static_cast<std::int32_t>(moved - movedDays * kMsPerDay64);  // [0, 86'399'999]
  // CivilDateOf counts 1 January of year 1 as day 1, so the day count from 30 December 1899 is
  // moved by kEpochDayNumber: day 0 becomes day 693,594.
  const detail::CivilDate date =
      detail::CivilDateOf(static_cast<std::int32_t>(movedDays) + kEpochDayNumber);
  return MakeDateSerial(date.Year, date.Month, date.Day,
                        static_cast<std::uint16_t>(ofDay / kMsPerHour),
                        static_cast<std::uint16_t>(ofDay / kMsPerMinute % 60),
                        static_cast<std::uint16_t>(ofDay / kMsPerSecond % 60),
                        static_cast<std::uint16_t>(ofDay % kMsPerSecond));
}

}  // namespace velmora
