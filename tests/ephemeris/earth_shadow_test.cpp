#include "ephemeris/earth_shadow.h"

#include <gtest/gtest.h>

#include "printed_value.h"

namespace selvarin {
namespace {

using testing::expect_printed_values;
using testing::PrintedValue;

// Expected values: the shadow radii of the theory for a parallax of 0.95
// degrees at 1 AU, printed to five decimals (arcminutes).
TEST(EarthShadow, RadiiAndSemidiameter) {
  const EarthShadow s = earth_shadow(0, 0, 1, 180, 0, 0.95);
  const PrintedValue rows[] = {
      {"penumbra_radius", s.penumbra_radius, 74.50639, 5},
      {"umbra_radius", s.umbra_radius, 41.87897, 5},
      {"moon_semidiameter", s.moon_semidiameter, 15.51896, 5},
  };
  expect_printed_values(rows);
}

// Expected values: the Moon at RA 180.5, Dec 0.3 with the Sun at RA 0.2,
// Dec -0.1, parallax 0.95, 1 AU; printed to the decimals given.
TEST(EarthShadow, MoonNearTheShadowCentre) {
  const EarthShadow s = earth_shadow(0.2, -0.1, 1, 180.5, 0.3, 0.95);
  const PrintedValue rows[] = {
      {"shadow_ra", s.shadow_ra, 180.2, 6},
      {"shadow_dec", s.shadow_dec, 0.1, 6},
      {"shadow_offset_y (arcsec)", s.shadow_offset_y, 720, 6},
      {"moon_pa_from_shadow", s.moon_pa_from_shadow, 56.3096, 4},
      {"shadow_pa", s.shadow_pa, 236.3096, 4},
      {"shadow_distance (arcmin)", s.shadow_distance / 60, 21.63, 2},
      {"shadow_reach (arcmin)", s.shadow_reach / 60, 90.03, 2},
  };
  expect_printed_values(rows);
  EXPECT_TRUE(s.in_shadow);
}

// Expected: the position angle rules of the shadow centre seen from the
// Moon; the Sun at RA 0, Dec 0, so the shadow centre lies at RA 180, Dec 0.
TEST(EarthShadow, PositionAngleOfTheShadowCentre) {
  struct Case { const char* name; double moon_ra, moon_dec, shadow_pa; };
  const Case cases[] = {
      {"Moon due north", 180, 0.5, 180},
      {"Moon due south", 180, -0.5, 0},
      {"equal declinations, Moon east", 180.5, 0, 270},
      {"equal declinations, Moon west", 179.5, 0, 90},
      {"Moon on the shadow centre", 180, 0, 270},
  };
  constexpr double kDegrees = 1e-9;
  for (const Case& c : cases)
    EXPECT_NEAR(earth_shadow(0, 0, 1, c.moon_ra, c.moon_dec, 0.95).shadow_pa, c.shadow_pa,
                kDegrees)
        << c.name;
  const EarthShadow centre = earth_shadow(0, 0, 1, 180, 0, 0.95);
  EXPECT_EQ(centre.shadow_distance, 0);
  EXPECT_TRUE(centre.in_shadow);
}

TEST(ShadowRaOffset, SignedDifferenceWithinHalfATurn) {
  struct Case { const char* name; double moon_ra, shadow_ra, offset; };
  // Expected: the signed difference of right ascension in (-180, 180].
  const Case cases[] = {
      {"across 0/360 (359.5 and 0.3)", 359.5, 0.3, -0.8},
      {"across 360/0 the other way", 0.3, 359.5, 0.8},
      {"plain", 181, 180.2, 0.8},
      {"a quarter turn away", 270, 0, -90},
      {"just under half a turn east", 179, 0, 179},
      {"just under half a turn west", 181, 0, -179},
      {"half a turn", 180, 0, 180},
      {"minus half a turn", 0, 180, 180},
  };
  constexpr double kDegrees = 1e-12;
  for (const Case& c : cases)
    EXPECT_NEAR(shadow_ra_offset(c.moon_ra, c.shadow_ra), c.offset, kDegrees) << c.name;
}

TEST(EarthShadow, MoonFarFromTheShadowIsNotInIt) {
  // The Moon 180 degrees of right ascension from the shadow centre, at the
  // same declination: beside the Sun, not in the shadow.
  const EarthShadow opposite = earth_shadow(0, 0, 1, 0, 0, 0.95);
  EXPECT_FALSE(opposite.in_shadow);
  // A quarter turn and more away: never in the shadow either.
  for (double moon_ra : {90.0, 270.0, 100.0, 260.0, 10.0, 350.0})
    EXPECT_FALSE(earth_shadow(0, 0, 1, moon_ra, 0, 0.95).in_shadow) << moon_ra;
}

TEST(EarthShadow, BoundaryOfTheReachCounts) {
  // The Moon due north of the shadow centre at exactly shadow_reach: the
  // reach of a parallax of 0.95 at 1 AU is 60 * (74.50639 + 15.51896)
  // arcseconds; a declination of reach / 3600 degrees puts the centre on it
  // up to rounding, so the boundary is found by stepping across it.
  const EarthShadow base = earth_shadow(0, 0, 1, 180, 0, 0.95);
  const double reach_deg = base.shadow_reach / 3600;
  EXPECT_TRUE(earth_shadow(0, 0, 1, 180, reach_deg * (1 - 1e-12), 0.95).in_shadow);
  EXPECT_FALSE(earth_shadow(0, 0, 1, 180, reach_deg * (1 + 1e-12), 0.95).in_shadow);
}

}  // namespace
}  // namespace selvarin
