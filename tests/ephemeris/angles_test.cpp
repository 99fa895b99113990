/*
 * Pins the angle helpers to fixed numbers, by exact equality where the last bits matter and within
 * a tolerance where only the mathematical value counts. The tests share no state and need no
 * set-up. Those with a case table stream the case name into the failure message.
 */
#include "ephemeris/angles.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace selvarin {
namespace {

TEST(Angles, ConversionsUseTheFifteenDigitPi) {
  EXPECT_EQ(deg_to_rad(180), 3.14159265358979);
  // M_PI lies about 3.1e-15 above the fifteen-digit value, some seven steps of a double near 3, so
  // exact comparison tells them apart.
  EXPECT_NE(deg_to_rad(180), M_PI);
  EXPECT_EQ(rad_to_deg(3.14159265358979), 180);
}

TEST(Angles, AnglesFromTheArctangentAreLargerByARelativeTenToTheMinusFifteen) {
  // The arctangent works with the full pi and the conversion divides by the shorter one: 90 *
  // 1e-15 is the 9e-14 seen here.
  EXPECT_EQ(arccosine(0), 90.00000000000009);
  EXPECT_EQ(arcsine(0.5), 30.000000000000032);
}

// The floor turns -30 into -30 + 360 = 330. For -1e-15 the sum 360 - 1e-15 rounds to 360, so
// callers cannot rely on a result below 360.
TEST(Angles, NormalizeDegreesUsesFloor) {
  struct Case { const char* name; double in, out; };
  const Case cases[] = {
      {"negative", -30, 330},
      {"two turns", 725, 5},
      {"one turn", 360, 0},
      {"minus one turn", -360, 0},
      {"tiny negative rounds to 360", -1e-15, 360},
      {"zero", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_degrees(c.in), c.out) << c.name;
}

TEST(Angles, DirectionQuadrants) {
  // std::atan2 cannot stand in here: it gives -135 for the third quadrant and 0 when both
  // arguments are zero.
  struct Case { const char* name; double y, x, degrees; };
  // Expected: quadrant rule, atan plus 180 when x < 0, unreduced.
  const Case cases[] = {
      {"first", 1, 1, 45},        {"second", 1, -1, 135},
      {"third", -1, -1, 225},     {"fourth", -1, 1, -45},
      {"x zero, y positive", 1, 0, 90}, {"x zero, y negative", -1, 0, -90},
      {"x zero, y zero", 0, 0, 90},     {"x minus zero", -2, -0.0, -90},
  };
  constexpr double kDegrees = 1e-12;
  for (const Case& c : cases) EXPECT_NEAR(direction(c.y, c.x), c.degrees, kDegrees) << c.name;
}

TEST(Angles, InverseFormsTakeTheLimitingAngleAndNeverANaN) {
  struct Case { const char* name; double x, asin_deg, acos_deg; };
  // The next double above 1, for which std::asin and std::acos return NaN.
  const double above = 1 + std::numeric_limits<double>::epsilon();
  const Case cases[] = {
      {"one", 1, 90, 0},
      {"minus one", -1, -90, 180},
      {"one by rounding", above, 90, 0},
      {"minus one by rounding", -above, -90, 180},
  };
  constexpr double kDegrees = 1e-12;
  for (const Case& c : cases) {
    EXPECT_NEAR(arcsine(c.x), c.asin_deg, kDegrees) << c.name;
    EXPECT_NEAR(arccosine(c.x), c.acos_deg, kDegrees) << c.name;
    EXPECT_FALSE(std::isnan(arcsine_rad(c.x))) << c.name;
    EXPECT_FALSE(std::isnan(arccosine_rad(c.x))) << c.name;
  }
}

TEST(Angles, BareArcsineIsInRadians) {
  // The arcsine of the sine of 0.95 degrees of parallax, times the ratio of
  // the Moon's radius: 15.51896 arcminutes once converted.
  // Half a unit of the fifth decimal printed.
  constexpr double kArcminutes = 0.000005;
  double s = 0.272274 * std::sin(deg_to_rad(0.95));
  EXPECT_NEAR(60 * rad_to_deg(arcsine_rad(s)), 15.51896, kArcminutes);
}

TEST(Angles, PlainArctangentHasNoQuadrantCorrection) {
  constexpr double kDegrees = 1e-12;
  EXPECT_NEAR(plain_arctangent(-1), -45, kDegrees);
  EXPECT_NEAR(plain_arctangent(1), 45, kDegrees);
}

}  // namespace
}  // namespace selvarin
