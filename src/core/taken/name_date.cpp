#include "core/taken/name_date.h"

#include <cstddef>

#include "core/datetime/date_text_fields.h"
#include "core/datetime/detail/civil_days.h"

namespace velmora {

namespace {

// The forms, each its text: %Y stands for the four digits of a year, %m %d %H %M %S for the two
// of a month, day, hour, minute and second, %f for the three of a millisecond; every other byte
// stands for itself. A field a form lacks is 0, so a form without a time of day gives midnight.
constexpr std::string_view kForms[] = {
    "IMG_%Y%m%d_%H%M%S",
    "VID_%Y%m%d_%H%M%S",
    "PXL_%Y%m%d_%H%M%S%f",
    "%Y%m%d_%H%M%S",
    "Screenshot_%Y%m%d-%H%M%S",
    "Screenshot %Y-%m-%d at %H.%M.%S",
    "signal-%Y-%m-%d-%H%M%S",
    "IMG-%Y%m%d-WA",
    "VID-%Y%m%d-WA",
};

// The fields of form read from the start of name, where it stands there whole: its literal bytes
// as they are, each field's digits, and no digit after a field that ends it.
std::optional<LocalStampFields> ReadForm(std::string_view form, std::string_view name) {
  LocalStampFields fields;
  // form[at] and name[position] are the next bytes to compare; what lies before them matched.
  std::size_t position = 0;
  bool endsInDigits = false;
  for (std::size_t at = 0; at < form.size(); ++at) {
    if (form[at] != '%' || at + 1 == form.size()) {
      if (position >= name.size() || name[position] != form[at]) {
        return std::nullopt;
      }
      ++position;
      endsInDigits = false;
      continue;
    }
    const char field = form[++at];
    const std::size_t width = field == 'Y' ? 4 : field == 'f' ? 3 : 2;
    const int value = DigitsAt(name, position, width);  // [0, 9999]
    if (value < 0) {
      return std::nullopt;
    }
    position += width;
    endsInDigits = true;
    switch (field) {
      case 'Y':
        fields.Year = value;
        break;
      case 'm':
        fields.Month = value;
        break;
      case 'd':
        fields.Day = value;
        break;
      case 'H':
        fields.Hour = value;
        break;
      case 'M':
        fields.Minute = value;
        break;
      case 'S':
        fields.Second = value;
        break;
      default:
        fields.Millisecond = value;
        break;
    }
  }
  if (endsInDigits && position < name.size() && IsDigit(name[position])) {
    return std::nullopt;
  }
  return fields;
}

bool IsValid(const LocalStampFields& fields) {
  // Each field came from at most four digits, so it fits the calendar's 16 bits.
  return detail::IsValidDate(static_cast<std::uint16_t>(fields.Year),
                             static_cast<std::uint16_t>(fields.Month),
                             static_cast<std::uint16_t>(fields.Day)) &&
         detail::IsValidTime(static_cast<std::uint16_t>(fields.Hour),
                             static_cast<std::uint16_t>(fields.Minute),
                             static_cast<std::uint16_t>(fields.Second),
                             static_cast<std::uint16_t>(fields.Millisecond));
}

}  // namespace

std::optional<LocalStampFields> DateInName(std::string_view name) {
  for (const std::string_view form : kForms) {
    const std::optional<LocalStampFields> fields = ReadForm(form, name);
    if (fields && IsValid(*fields)) {
      return fields;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
