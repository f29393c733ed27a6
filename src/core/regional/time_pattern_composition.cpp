/*
 * Builds the short and long time patterns from an hour token, minutes, optional seconds and an
 * AMPM marker; for example, leadingZero 1, clock 0 and markPosition 0 give "hh:mm AMPM" and
 * "hh:mm:ss AMPM".
 */
#include "core/regional/time_pattern_composition.h"

namespace velmora {

TimePatterns ComposeTimePatterns(int leadingZero, int clock, int markPosition) {
  std::string hour = leadingZero == 0 ? "h" : "hh";
  std::string prefix;
  std::string suffix;
  if (clock == 0 && markPosition == 0) {
    suffix = " AMPM";
  } else if (clock == 0) {
    prefix = "AMPM ";
  }
  return TimePatterns{prefix + hour + ":mm" + suffix, prefix + hour + ":mm:ss" + suffix};
}

}  // namespace velmora
