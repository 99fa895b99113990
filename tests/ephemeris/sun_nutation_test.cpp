#include "ephemeris/sun_nutation.h"

#include <gtest/gtest.h>

#include "printed_value.h"

namespace selvarin {
namespace {

using testing::expect_printed_values;
using testing::PrintedValue;

// The worked example of 1992 April 12 at 0 h TT, run from its own rounded
// inputs (chaining from the full-precision T of the Moon's example moves
// the sixth decimal).
constexpr double kT = 0.9227789185;
constexpr double kMoonMeanLongitude = 134.291905;
constexpr double kSunMeanAnomaly = 97.638277;
constexpr double kMoonMeanAnomaly = 5.152330;
constexpr double kNodeLongitude = 274.399583;
constexpr double kMoonLongitude = 133.161388;
constexpr double kMoonLatitude = -3.229313;

// Expected values: the worked example that comes with this solar theory and
// nutation, printed to the decimals given.
TEST(SunAndNutation, WorkedExample1992April12) {
  const SunMeanLongitude sun = sun_mean_longitude(kT);
  const Nutation n = nutation(kT, sun.sun_mean_longitude, kMoonMeanLongitude, kSunMeanAnomaly,
                              kMoonMeanAnomaly, kNodeLongitude);
  const double eps0 = mean_obliquity(kT);
  const double eps = eps0 + n.nutation_obliquity;
  const MoonApparentPlace moon = moon_apparent_place(kMoonLongitude, kMoonLatitude, eps0,
                                                     n.nutation_longitude, n.nutation_obliquity);
  const double ec = equation_of_centre(kT, kSunMeanAnomaly);
  const double sun_lon = sun_longitude(sun.sun_mean_longitude, ec, n.nutation_longitude);
  const SunEquatorial sun_eq = sun_equatorial(sun_lon, eps);
  const SunDistance r = sun_distance(kT, kSunMeanAnomaly, ec, sun);
  const PrintedValue rows[] = {
      {"A", sun.sun_pert_a, 53.061554, 6},
      {"B", sun.sun_pert_b, 16.233109, 6},
      {"C", sun.sun_pert_c, 131.504347, 6},
      {"D", sun.sun_pert_d, 113.844859, 6},
      {"E", sun.sun_pert_e, 249.830134, 6},
      {"H", sun.sun_pert_h, 351.028787, 6},
      {"sun_mean_longitude", sun.sun_mean_longitude, 20.448472, 6},
      {"delta psi (arcsec)", n.nutation_longitude * 3600, 16.634261, 6},
      {"delta psi (deg)", n.nutation_longitude, 0.0046206, 7},
      {"delta eps (arcsec)", n.nutation_obliquity * 3600, 1.212512, 6},
      {"eps0", eps0, 23.440285, 6},
      {"eps", eps, 23.440622, 6},
      {"alpha0", moon.alpha0, 134.682556, 6},
      {"delta0", moon.delta0, 13.769583, 6},
      {"delta alpha", moon.nutation_ra_correction, 0.0046176, 7},
      {"delta delta", moon.nutation_dec_correction, -0.0010530, 7},
      {"moon_ra", moon.moon_ra, 134.687174, 6},
      {"moon_dec", moon.moon_dec, 13.768530, 6},
      {"Ec", ec, 1.892497, 6},
      {"sun_longitude", sun_lon, 22.330658, 6},
      {"sun_ra", sun_eq.sun_ra, 20.649251, 6},
      {"sun_dec", sun_eq.sun_dec, 8.693228, 6},
      {"e", r.earth_orbit_eccentricity, 0.0167124, 7},
      {"v", r.sun_true_anomaly, 99.530774, 6},
      {"sun_distance", r.sun_distance, 1.0025020, 7},
  };
  expect_printed_values(rows);
}

// The nutation takes 2L from the mean longitude before the equation of the
// centre: 40.896943 degrees, not twice L + Ec.
TEST(Nutation, UsesTheMeanLongitudeBeforeTheEquationOfTheCentre) {
  const SunMeanLongitude sun = sun_mean_longitude(kT);
  const PrintedValue rows[] = {{"2L", 2 * sun.sun_mean_longitude, 40.896943, 6}};
  expect_printed_values(rows);
  // Two mean longitudes that differ by the equation of the centre, 1.892497:
  // the five terms in 2L, worked by hand from the nutation table with the
  // example's arguments, move the nutation by -0.058127 arcseconds.
  const Nutation mean = nutation(kT, sun.sun_mean_longitude, kMoonMeanLongitude,
                                 kSunMeanAnomaly, kMoonMeanAnomaly, kNodeLongitude);
  const Nutation shifted = nutation(kT, sun.sun_mean_longitude + 1.892497, kMoonMeanLongitude,
                                    kSunMeanAnomaly, kMoonMeanAnomaly, kNodeLongitude);
  const PrintedValue moved[] = {
      {"moved by Ec (arcsec)", 3600 * (shifted.nutation_longitude - mean.nutation_longitude),
       -0.058127, 6}};
  expect_printed_values(moved);
}

// Expected values: the quadrant rule of the right ascension with eps0 =
// 23.440285 and beta = 0, printed to six decimals.
TEST(MoonApparentPlace, QuadrantOfTheRightAscension) {
  struct Case { const char* name; double lambda, alpha0; };
  const Case cases[] = {
      {"lambda 200, third quadrant", 200, 198.465899},
      {"lambda 100, second quadrant", 100, 100.878869},
  };
  for (const Case& c : cases) {
    const MoonApparentPlace a = moon_apparent_place(c.lambda, 0, 23.440285, 0, 0);
    const PrintedValue rows[] = {{c.name, a.alpha0, c.alpha0, 6}};
    expect_printed_values(rows);
  }
}

// Expected: the polynomial evaluated one operation at a time, left to right,
// each result rounded to a double (Python floats): ((23.452294 - 0.0130125 T)
// - 0.00000164 T^2) + 0.000000503 T^3. A fused multiply-add, which rounds
// once for a product and a sum, moves the last bit.
TEST(MeanObliquity, EachOperationRoundsOnItsOwn) {
  struct Case { const char* name; double T, eps0; };
  const Case cases[] = {
      {"year 9900", 80, 22.658333999999996},
      {"year 4705", 28.054611187530227, 23.097049181726288},
  };
  for (const Case& c : cases) EXPECT_EQ(mean_obliquity(c.T), c.eps0) << c.name;
}

TEST(MoonApparentPlace, RightAscensionStaysInATurnAndDeclinationKeepsItsSign) {
  // alpha0 just below 360, carried past 360 by the nutation correction.
  const MoonApparentPlace across = moon_apparent_place(359.999, 0, 23.44, 0.005, 0.002);
  EXPECT_GT(across.alpha0, 359.99);
  EXPECT_GE(across.moon_ra, 0);
  EXPECT_LT(across.moon_ra, 0.01);
  // Southern declinations stay negative, never reduced into a turn.
  EXPECT_LT(moon_apparent_place(10, -5, 23.44, 0, 0).moon_dec, 0);
  EXPECT_LT(sun_equatorial(200, 23.44).sun_dec, 0);
}

}  // namespace
}  // namespace selvarin
