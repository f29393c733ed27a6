/*
 * Checks, one table row per case, the short and long time patterns ComposeTimePatterns builds from
 * a leading-zero setting, a clock setting and a mark position. In every row the long pattern is
 * the short one with ":ss" added.
 */
#include "core/regional/time_pattern_composition.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The three integer settings given to ComposeTimePatterns, and the two patterns expected back.
struct CompositionCase {
  int LeadingZero;
  int Clock;
  int MarkPosition;
  const char* Short;
  const char* Long;
};

class TimePatternComposition : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(TimePatternComposition, Composes) {
  const CompositionCase& c = GetParam();
  TimePatterns patterns = ComposeTimePatterns(c.LeadingZero, c.Clock, c.MarkPosition);
  EXPECT_EQ(patterns.Short, c.Short);
  EXPECT_EQ(patterns.Long, c.Long);
}

// In these rows every nonzero LeadingZero (1, 2, -1) gives "hh" and every nonzero Clock (1, 2, -1)
// drops the AMPM mark. A nonzero MarkPosition (1, 7) puts the mark first, so {2, 0, 7} gives "AMPM
// hh:mm".
INSTANTIATE_TEST_SUITE_P(Table, TimePatternComposition,
                         ::testing::Values(CompositionCase{0, 0, 0, "h:mm AMPM", "h:mm:ss AMPM"},
                                           CompositionCase{1, 1, 0, "hh:mm", "hh:mm:ss"},
                                           CompositionCase{0, 0, 1, "AMPM h:mm", "AMPM h:mm:ss"},
                                           CompositionCase{1, 0, 0, "hh:mm AMPM", "hh:mm:ss AMPM"},
                                           CompositionCase{1, 0, 1, "AMPM hh:mm", "AMPM hh:mm:ss"},
                                           CompositionCase{0, 1, 1, "h:mm", "h:mm:ss"},
                                           CompositionCase{0, 2, 0, "h:mm", "h:mm:ss"},
                                           CompositionCase{2, 0, 7, "AMPM hh:mm", "AMPM hh:mm:ss"},
                                           CompositionCase{-1, -1, 0, "hh:mm", "hh:mm:ss"}));

}  // namespace
}  // namespace velmora
