#include "ephemeris/phase.h"

#include <cmath>

#include <gtest/gtest.h>

#include "printed_value.h"

namespace selvarin {
namespace {

using testing::expect_printed_values;
using testing::PrintedValue;

// The worked example of 1992 April 12 at 0 h TT, from its own stated inputs.
constexpr double kMoonLongitude = 133.161388, kMoonLatitude = -3.229313;
constexpr double kMoonMeanAnomaly = 5.152330, kSunMeanAnomaly = 97.638277;
constexpr double kMoonParallax = 0.991970;
constexpr double kSunLongitude = 22.330658, kSunRa = 20.649251, kSunDec = 8.693228;
constexpr double kMoonRa = 134.687174, kMoonDec = 13.768530;

// Expected values: the worked example that comes with these phase and
// bright-limb formulas, printed to six decimals.
TEST(Phase, WorkedExample1992April12) {
  const double psi = elongation(kMoonLongitude, kMoonLatitude, kSunLongitude);
  const double i = phase_angle(psi, kMoonMeanAnomaly, kSunMeanAnomaly);
  const PrintedValue rows[] = {
      {"elongation", psi, 110.796118, 6},
      {"phase_angle", i, 69.065025, 6},
      {"illum_fraction", illum_fraction(i), 0.678654, 6},
  };
  expect_printed_values(rows);
}

TEST(BrightLimb, WorkedExampleForTwoObservers) {
  struct Case {
    const char* name;
    double rho_sin_phi, rho_cos_phi, hour_angle;
    double ra_offset, topo_ra, topo_dec, bright_limb;
  };
  const Case cases[] = {
      {"at the Earth's centre", 0, 0, 30, 0, kMoonRa, kMoonDec, 285.043459},
      {"rho sin 0.77, rho cos 0.63, H 30 (atan -75.289921, reduced)", 0.77, 0.63, 30,
       -0.324855, 134.362319, 13.147658, 284.710079},
  };
  for (const Case& c : cases) {
    const TopocentricMoon t = topocentric_moon(kMoonRa, kMoonDec, kMoonParallax, c.hour_angle,
                                               c.rho_sin_phi, c.rho_cos_phi);
    const PrintedValue rows[] = {
        {c.name, t.topo_ra_offset, c.ra_offset, 6},
        {c.name, t.topo_moon_ra, c.topo_ra, 6},
        {c.name, t.topo_moon_dec, c.topo_dec, 6},
        {c.name, bright_limb_pa(kSunRa, kSunDec, t.topo_moon_ra, t.topo_moon_dec),
         c.bright_limb, 6},
    };
    expect_printed_values(rows);
  }
}

// Expected: alpha sun 0, delta sun 0, alpha' 30, delta' 10: the denominator
// is -0.150384, so 180 is added to the arctangent 73.260422.
TEST(BrightLimb, QuadrantRule) {
  const PrintedValue rows[] = {{"negative denominator", bright_limb_pa(0, 0, 30, 10), 253.260422, 6}};
  expect_printed_values(rows);
}

TEST(BrightLimb, ZeroDenominatorTakesTheLimitingAngle) {
  // Sun and Moon both on the equator: the denominator is exactly 0 and the
  // direction takes +-90 by the sign of the numerator.
  constexpr double kDegrees = 1e-9;
  EXPECT_NEAR(bright_limb_pa(90, 0, 0, 0), 90, kDegrees);
  EXPECT_NEAR(bright_limb_pa(0, 0, 90, 0), 270, kDegrees);
}

// Expected values: the limits of the phase formula, printed to four and six
// decimals.
TEST(Phase, Limits) {
  const PrintedValue rows[] = {
      {"new: i", phase_angle(0, 0, 0), 180, 4},
      {"new: k", illum_fraction(phase_angle(0, 0, 0)), 0, 6},
      {"full: i", phase_angle(180, 0, 0), 0, 4},
      {"full: k", illum_fraction(phase_angle(180, 0, 0)), 1, 6},
      {"quarter: i", phase_angle(90, 0, 0), 89.8532, 4},
      {"quarter: k", illum_fraction(phase_angle(90, 0, 0)), 0.501281, 6},
  };
  expect_printed_values(rows);
}

TEST(Elongation, ConjunctionAndOppositionAreFinite) {
  // cos beta cos(lambda - sun) exactly +-1: the limiting 0 and 180.
  constexpr double kDegrees = 1e-12;
  // 180 through the short pi comes out larger by a relative 1e-15.
  constexpr double kDegreesAtAHalfTurn = 1e-6;
  constexpr double kFraction = 1e-12;
  EXPECT_NEAR(elongation(40, 0, 40), 0, kDegrees);
  EXPECT_TRUE(std::isfinite(elongation(220, 0, 40)));
  EXPECT_NEAR(elongation(220, 0, 40), 180, kDegreesAtAHalfTurn);
  EXPECT_NEAR(illum_fraction(phase_angle(elongation(40, 0, 40), 0, 0)), 0, kFraction);
}

}  // namespace
}  // namespace selvarin
