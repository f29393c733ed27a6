#pragma once

#include <string>

namespace velmora {

struct TimePatterns {
  std::string Short;
  std::string Long;
};

// The two time patterns from the locale's clock settings, not from its own time picture:
// leadingZero 0 gives "h", else "hh"; clock 0 is the 12-hour clock, whose marker "AMPM" stands
// after the time when markPosition is 0 and before it otherwise; any other clock has no marker.
TimePatterns ComposeTimePatterns(int leadingZero, int clock, int markPosition);

}  // namespace velmora
