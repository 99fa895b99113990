#include "tools/common/angle_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace selvarin::tools {
namespace {

// Expected values are exact: each angle below is a double, and its remainder
// modulo 360 is worked out in integers (360 * 2^40 and 360 * 2^1000 are
// doubles, and 7.5 added to the first is exact too; the largest double,
// (2^53 - 1) * 2^971, leaves 128).
TEST(AngleReduction, HalfTurnsIsExactForAnyFiniteAngle) {
  const double big = std::ldexp(360.0, 40);
  struct Case {
    const char* name;
    double degrees, expected;
  };
  const Case cases[] = {
      {"zero", 0, 0},
      {"in range", 7.5, 7.5},
      {"half a turn stays", 180, 180},
      {"minus half a turn becomes half a turn", -180, 180},
      {"just past half a turn", 190, -170},
      {"just below minus half a turn", -190, 170},
      {"one turn", 360, 0},
      {"many turns plus 7.5", big + 7.5, 7.5},
      {"many turns minus 7.5, negative", -(big + 7.5), -7.5},
      {"a turn in the 1e304 range", std::ldexp(360.0, 1000), 0},
      {"largest double", std::numeric_limits<double>::max(), 128},
      {"smallest subnormal below 0", -std::numeric_limits<double>::denorm_min(),
       -std::numeric_limits<double>::denorm_min()},
  };
  for (const Case& c : cases) {
    const double r = reduce_to_half_turns(c.degrees);
    EXPECT_EQ(r, c.expected) << c.name;
    EXPECT_TRUE(r > -180 && r <= 180) << c.name;
  }
}

TEST(AngleReduction, TurnLiesInZeroTo360) {
  const double big = std::ldexp(360.0, 40);
  struct Case {
    const char* name;
    double degrees, expected;
  };
  const Case cases[] = {
      {"zero", 0, 0},
      {"in range", 359.5, 359.5},
      {"one turn", 360, 0},
      {"negative", -10, 350},
      {"minus half a turn", -180, 180},
      {"many turns plus 7.5", big + 7.5, 7.5},
      {"many turns below 0", -(big + 7.5), 352.5},
      // 360 minus 2^-50 rounds to 360, which is no angle of [0, 360).
      {"just below 0 rounds to 0", -std::ldexp(1.0, -50), 0},
      {"largest negative double", std::numeric_limits<double>::lowest(), 232},
  };
  for (const Case& c : cases) {
    const double r = reduce_to_turn(c.degrees);
    EXPECT_EQ(r, c.expected) << c.name;
    EXPECT_TRUE(r >= 0 && r < 360) << c.name;
  }
}

}  // namespace
}  // namespace selvarin::tools
