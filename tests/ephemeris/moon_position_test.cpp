#include "ephemeris/moon_position.h"

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/time_scales.h"
#include "printed_value.h"

namespace selvarin {
namespace {

using testing::expect_printed_values;
using testing::PrintedValue;

// Expected values: the worked examples that come with this abridged lunar
// theory, for 1992 April 12 at 0 h TT and for its epoch T = 0, printed to
// six decimals.
TEST(MoonGeocentricPosition, WorkedExample1992April12) {
  const MoonGeocentricPosition p = moon_geocentric_position(0.9227789185489391);
  const PrintedValue rows[] = {
      {"L'", p.moon_mean_longitude, 134.291905, 6},
      {"M", p.sun_mean_anomaly, 97.638277, 6},
      {"M'", p.moon_mean_anomaly, 5.152330, 6},
      {"D", p.moon_mean_elongation, 113.846046, 6},
      {"F", p.moon_argument_of_latitude, 219.919232, 6},
      {"Omega", p.moon_node_longitude, 274.399583, 6},
      {"E", p.eccentricity_factor, 0.997691, 6},
      {"moon_longitude", p.moon_longitude, 133.161388, 6},
      {"moon_latitude", p.moon_latitude, -3.229313, 6},
      {"moon_parallax", p.moon_parallax, 0.991970, 6},
  };
  expect_printed_values(rows);
  EXPECT_FALSE(p.near_node);
}

TEST(MoonGeocentricPosition, AtTheEpoch) {
  const MoonGeocentricPosition p = moon_geocentric_position(0);
  const PrintedValue rows[] = {
      {"L'", p.moon_mean_longitude, 270.431495, 6},
      {"M", p.sun_mean_anomaly, 358.474447, 6},
      {"M'", p.moon_mean_anomaly, 296.101828, 6},
      {"D", p.moon_mean_elongation, 350.736203, 6},
      {"F", p.moon_argument_of_latitude, 11.273785, 6},
      {"E", p.eccentricity_factor, 1, 6},
      {"moon_longitude", p.moon_longitude, 265.293420, 6},
      {"moon_latitude", p.moon_latitude, 0.460935, 6},
      {"moon_parallax", p.moon_parallax, 0.986413, 6},
  };
  expect_printed_values(rows);
  // The node longitude takes no additive term: exactly its constant term.
  EXPECT_EQ(p.moon_node_longitude, 259.183275);
  EXPECT_TRUE(p.near_node);
}

// Expected: 1990 January 3 at 6 h TT, L' just past 0 and a negative series
// sum: the longitude is handed on negative, not reduced.
TEST(MoonGeocentricPosition, LongitudeIsNotReduced) {
  const MoonGeocentricPosition p = moon_geocentric_position(0.9000616016427104);
  const PrintedValue rows[] = {
      {"L'", p.moon_mean_longitude, 1.177650, 6},
      {"moon_longitude", p.moon_longitude, -2.863460, 6},
  };
  expect_printed_values(rows);
}

TEST(MoonGeocentricPosition, LongitudeMayExceedATurn) {
  // 1993 September 2 at 22 h TT: L' lies just below 360 and the series sum
  // is positive, so the longitude is handed on above 360.
  const MoonGeocentricPosition p =
      moon_geocentric_position(centuries_since_1900(julian_day(1993, 9, 2, 22, 0)));
  EXPECT_GT(p.moon_mean_longitude, 359);
  EXPECT_GT(p.moon_longitude, 360);
}

TEST(MoonGeocentricPosition, ElementsBeforeNineteenHundredAreReduced) {
  for (double T : {-0.5, -10.0, -28.9}) {
    const MoonGeocentricPosition p = moon_geocentric_position(T);
    for (double element : {p.moon_mean_longitude, p.sun_mean_anomaly, p.moon_mean_anomaly,
                           p.moon_mean_elongation, p.moon_argument_of_latitude,
                           p.moon_node_longitude}) {
      EXPECT_GE(element, 0) << T;
      EXPECT_LE(element, 360) << T;
    }
  }
}

// Expected: |sin F| against 0.36, strict; the limits lie near 21.1 degrees
// from 0 and from 180.
TEST(NearNode, Edges) {
  struct Case { const char* name; double F; bool near; };
  const Case cases[] = {
      {"21.1 (|sin F| 0.359997)", 21.1, true},
      {"21.2 (|sin F| 0.361625)", 21.2, false},
      {"159", 159, true},
      {"158.8", 158.8, false},
      {"201", 201, true},
      {"338.9 (descending side of 0)", 338.9, true},
      {"90", 90, false},
      {"0", 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(near_node(c.F), c.near) << c.name;
}

TEST(LunarSeries, TablesHaveTheirRows) {
  EXPECT_EQ(moon_longitude_terms.size(), 50u);
  EXPECT_EQ(moon_latitude_terms.size(), 45u);
  EXPECT_EQ(moon_parallax_terms.size(), 30u);
  // Invariants of the multiplier of F: 0 or +-2, odd, 0 or 2.
  for (const lunar_series_term& t : moon_longitude_terms)
    EXPECT_TRUE(t.f == 0 || t.f == 2 || t.f == -2) << t.coefficient;
  for (const lunar_series_term& t : moon_latitude_terms) EXPECT_NE(t.f % 2, 0) << t.coefficient;
  for (const lunar_series_term& t : moon_parallax_terms)
    EXPECT_TRUE(t.f == 0 || t.f == 2) << t.coefficient;
}

}  // namespace
}  // namespace selvarin
