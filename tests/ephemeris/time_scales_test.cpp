#include "ephemeris/time_scales.h"

#include <cmath>

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "printed_value.h"

namespace selvarin {
namespace {

using testing::expect_printed_values;
using testing::PrintedValue;

// Expected values: the Delta T rule of the theory (16 s in 1950, 86 s in
// 2020, whole seconds between) and its polynomial outside, values printed
// to three decimals.
TEST(DeltaT, BranchesAndTheirJumps) {
  const PrintedValue rows[] = {
      {"1950 January 1, first year of the table", delta_t(1950, julian_day(1950, 1, 1, 0, 0)), 16, 0},
      {"2020 December 31, last year of the table", delta_t(2020, julian_day(2020, 12, 31, 23, 59)), 86, 0},
      {"1949 December 31", delta_t(1949, julian_day(1949, 12, 31, 0, 0)), 68.244, 3},
      {"2021 January 1", delta_t(2021, julian_day(2021, 1, 1, 0, 0)), 155.958, 3},
      {"1900 January 1", delta_t(1900, julian_day(1900, 1, 1, 0, 0)), 24.601, 3},
  };
  expect_printed_values(rows);
  // The table's values are whole seconds, formed in integers.
  EXPECT_EQ(delta_t(1985, julian_day(1985, 6, 1, 0, 0)), 51);
}

// Expected: 60 * ((0.41 + 1.2053 t) + 0.4992 t^2) for 1600 March 1 at 0 h
// (JD 2305507.5), one operation at a time, each result rounded to a double
// (Python floats); a fused multiply-add moves the last bit.
TEST(DeltaT, EachOperationRoundsOnItsOwn) {
  EXPECT_EQ(delta_t(1600, julian_day(1600, 3, 1, 0, 0)), 77.0303197340293);
}

TEST(DeltaT, FarYearsAreUsedAsTheyAre) {
  // About two and a half hours in year 0, more than two days in 9999.
  constexpr double kHours = 0.25;
  EXPECT_NEAR(delta_t(0, julian_day(0, 1, 1, 0, 0)) / 3600, 2.5, kHours);
  EXPECT_GT(delta_t(9999, julian_day(9999, 12, 31, 0, 0)), 2 * 86400);
}

TEST(TimeScales, EphemerisDayAndCenturies) {
  EXPECT_EQ(ephemeris_julian_day(2451545, 86400), 2451546);
  EXPECT_EQ(centuries_since_1900(2415020), 0);
  EXPECT_EQ(centuries_since_1900(2415020 + 36525), 1);
}

TEST(Observer, LongitudeIsWestPositiveAndLatitudeNorthPositive) {
  EXPECT_EQ(obs_longitude(5, 30, false), 5.5);
  EXPECT_EQ(obs_longitude(5, 30, true), -5.5);
  EXPECT_EQ(obs_latitude(52, 15, false), 52.25);
  EXPECT_EQ(obs_latitude(52, 15, true), -52.25);
}

// Expected values: the observer's geocentric coordinates for b/a =
// 0.99664719 at altitude 0, printed to six decimals; at the poles the
// reduced latitude comes from 89.99 degrees.
TEST(Observer, GeocentricCoordinates) {
  const ObserverGeocentric equator = observer_geocentric(0, 0);
  const ObserverGeocentric north52 = observer_geocentric(52, 0);
  const ObserverGeocentric north_pole = observer_geocentric(90, 0);
  const ObserverGeocentric south_pole = observer_geocentric(-90, 0);
  const PrintedValue rows[] = {
      {"equator rho sin", equator.rho_sin_phi, 0, 15},
      {"equator rho cos", equator.rho_cos_phi, 1, 15},
      {"52 N rho sin", north52.rho_sin_phi, 0.784367, 6},
      {"52 N rho cos", north52.rho_cos_phi, 0.616945, 6},
      {"90 N rho sin", north_pole.rho_sin_phi, 0.996647, 6},
      {"90 N rho cos (not 0)", north_pole.rho_cos_phi, 0.000175, 6},
      {"90 S rho sin", south_pole.rho_sin_phi, -0.996647, 6},
      {"90 S rho cos", south_pole.rho_cos_phi, 0.000175, 6},
  };
  expect_printed_values(rows);
}

TEST(Observer, AltitudeRaisesTheObserver) {
  // 6378.14 m is a thousandth of the equatorial radius: at the equator it
  // adds exactly that to rho cos phi'.
  constexpr double kEquatorialRadii = 1e-15;
  EXPECT_NEAR(observer_geocentric(0, 6378).rho_cos_phi - 1, 6378 / 6378140.0, kEquatorialRadii);
  EXPECT_LT(observer_geocentric(0, -1000).rho_cos_phi, 1);
}

// Expected values: the mean sidereal time at Greenwich of 2000 January 1
// at 12 h and at 0 h, printed to five decimals.
TEST(SiderealTime, AtTheEpochAndItsZeroHour) {
  const PrintedValue rows[] = {
      {"JDE 2451545 (f = 0.5)", greenwich_sidereal_time(2451545), 280.46062, 5},
      {"JDE 2451544.5 (f = 0)", greenwich_sidereal_time(2451544.5), 99.96779, 5},
  };
  expect_printed_values(rows);
}

TEST(HourAngle, IsReducedAndTakesOffTheDeltaTRotation) {
  constexpr double kDegrees = 1e-12;
  EXPECT_NEAR(hour_angle(10, 20, 5, 0), 345, kDegrees);
  EXPECT_NEAR(hour_angle(10, 0, 0, 1000), 10 - 4.1781, kDegrees);
  EXPECT_NEAR(hour_angle(350, 10, -30, 0), 10, kDegrees);
}

// Expected values: computed independently in python3 with math.radians,
// math.acos and math.atan2 (exact pi, quadrant from atan2) from the
// formulas of the correction:
//   s = sin d sin phi + cos d cos phi cos H;  z = acos s
//   p = par (sin z + 0.0084 sin 2z)
//   Q = atan2(cos phi sin H, cos d sin phi - sin d cos phi cos H) mod 360
//   dl = -p sin(Q - P) / cos b;  db = p cos(Q - P)
//   dP = dl sin(b + db) - p sin Q tan d
// printed to twelve decimals; the fifteen-digit pi moves them by far less
// than the tolerance below.
TEST(TopocentricLibration, CorrectionCheckedByHandAcrossTheNorthPoint) {
  struct Case {
    const char* name;
    double moon_dec, obs_latitude, hour_angle, moon_parallax;
    double lib_lon, lib_lat, axis_pa;  // geocentric
    double zenith_distance, parallax_in_altitude, parallactic_angle;
    double lib_lon_after, lib_lat_after, axis_pa_after;
  };
  const Case cases[] = {
      {"east of the meridian, axis from 359.8 past 360", 20, 52, 300, 0.95, -3, 1.5, 359.8,
       56.028405479227, 0.795244925639, 319.990505843940, -2.490680244524, 2.110889214433,
       0.004848805154},
      {"west of the meridian, axis from 0.1 back below 0", 20, 52, 60, 0.95, -3, 1.5, 0.1,
       56.028405479227, 0.795244925639, 40.009494156060, -3.510385547499, 2.109999658393,
       359.895119856563},
      {"southern observer", -15, -33.5, 40, 0.98, 5, -4, 0.2, 40.546464553493, 0.645195931624,
       124.456981194357, 4.465429718589, -4.363184428301, 0.383217418899},
  };
  constexpr double kDegrees = 1e-9;
  for (const Case& c : cases) {
    double lib_lon = c.lib_lon, lib_lat = c.lib_lat, axis_pa = c.axis_pa;
    const TopocentricLibration t = topocentric_libration(c.moon_dec, c.obs_latitude, c.hour_angle,
                                                         c.moon_parallax, lib_lon, lib_lat, axis_pa);
    EXPECT_NEAR(t.zenith_distance, c.zenith_distance, kDegrees) << c.name;
    EXPECT_NEAR(t.parallax_in_altitude, c.parallax_in_altitude, kDegrees) << c.name;
    EXPECT_NEAR(t.parallactic_angle, c.parallactic_angle, kDegrees) << c.name;
    EXPECT_NEAR(lib_lon, c.lib_lon_after, kDegrees) << c.name;
    EXPECT_NEAR(lib_lat, c.lib_lat_after, kDegrees) << c.name;
    EXPECT_NEAR(axis_pa, c.axis_pa_after, kDegrees) << c.name;
    EXPECT_GE(axis_pa, 0) << c.name;
    EXPECT_LT(axis_pa, 360) << c.name;
  }
}

TEST(TopocentricLibration, MoonAtTheZenithStaysFinite) {
  // Declination equal to the latitude on the meridian: s is 1 up to rounding
  // and the zenith distance takes its limit 0; the parallactic angle's
  // denominator is 0 up to rounding.
  // An s short of 1 by rounding leaves a zenith distance of at most about
  // 1e-6 degree.
  constexpr double kDegrees = 1e-6;
  const double cases[][2] = {{20, 20}, {-28.5, -28.5}, {0, 0}};
  for (const auto& c : cases) {
    double lib_lon = 1, lib_lat = 2, axis_pa = 3;
    const TopocentricLibration t =
        topocentric_libration(c[0], c[1], 0, 0.95, lib_lon, lib_lat, axis_pa);
    EXPECT_TRUE(std::isfinite(t.zenith_distance));
    EXPECT_NEAR(t.zenith_distance, 0, kDegrees);
    EXPECT_TRUE(std::isfinite(lib_lon) && std::isfinite(lib_lat) && std::isfinite(axis_pa));
  }
}

}  // namespace
}  // namespace selvarin
