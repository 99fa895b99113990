#include "ephemeris/observing_geometry.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/libration.h"
#include "ephemeris/libration_tables.h"
#include "ephemeris/moon_position.h"
#include "ephemeris/sun_nutation.h"
#include "ephemeris/time_scales.h"
#include "observer_fixture.h"

namespace selvarin {
namespace {

struct Request {
  PictureFieldValues fields;
  bool lon_east, lat_south;
};

void compute(const Request& r, MoonPictureGeometry& g, RequestTimeScales& t) {
  load_libration_tables();
  const PictureFieldValues& f = r.fields;
  compute_moon_picture_geometry(f, julian_day(f.year, f.month, f.day, f.hour, f.minute),
                                r.lon_east, r.lat_south, g, t);
}

// 1992 April 12 at 0 h UT: F is about 220 degrees, off a node.
const Request kOffNode{{1992, 4, 12, 0, 0, 5, 30, 52, 0, 10, 90}, false, false};
// 2000 January 21 at 4:44 UT, mid-eclipse of a total lunar eclipse.
const Request kEclipse{{2000, 1, 21, 4, 44, 5, 30, 52, 0, 10, 90}, false, false};

TEST(ComputeMoonPictureGeometry, OffANodeTheShadowValuesStayZero) {
  MoonPictureGeometry g;
  // Left over in the record: the stages must overwrite them.
  g.in_shadow = true;
  g.moon_semidiameter = g.shadow_dec = g.shadow_ra = g.umbra_radius = g.shadow_pa = 1;
  RequestTimeScales t;
  compute(kOffNode, g, t);
  EXPECT_FALSE(g.in_shadow);
  for (double shadow_value : {g.moon_semidiameter, g.shadow_dec, g.shadow_ra, g.umbra_radius,
                              g.shadow_pa})
    EXPECT_EQ(shadow_value, 0);
}

TEST(ComputeMoonPictureGeometry, DuringAnEclipseTheMoonIsInTheShadow) {
  MoonPictureGeometry g;
  RequestTimeScales t;
  compute(kEclipse, g, t);
  EXPECT_TRUE(g.in_shadow);
  // Bounds from the shadow formulas for parallaxes of 0.90 to 1.03 degrees
  // and Sun distances of 0.983 to 1.017 AU: umbra 38.5 to 47.0 arcminutes,
  // the Moon's semidiameter 14.7 to 16.8. The Moon opposite the Sun is
  // nearly full.
  EXPECT_GT(g.umbra_radius, 38.5);
  EXPECT_LT(g.umbra_radius, 47.0);
  EXPECT_GT(g.moon_semidiameter, 14.7);
  EXPECT_LT(g.moon_semidiameter, 16.8);
  EXPECT_GT(g.illum_fraction, 0.99);
  // The shadow centre lies opposite the Sun, within a degree of the Moon.
  constexpr double kDegrees = 1;
  EXPECT_NEAR(g.shadow_ra, g.moon_ra, kDegrees);
  EXPECT_NEAR(g.shadow_dec, g.moon_dec, kDegrees);
}

TEST(ComputeMoonPictureGeometry, WritesTheTimeScalesAndLeavesThePictureValues) {
  MoonPictureGeometry g;
  g.centre_x = 7;
  g.centre_y = 8;
  g.disc_radius = 9;
  g.star_pa = 10;
  RequestTimeScales t;
  compute(kOffNode, g, t);
  // Delta T of 1992 from the table: 16 + 42 seconds.
  EXPECT_EQ(t.delta_t, 58);
  EXPECT_EQ(t.ephemeris_julian_day, julian_day(1992, 4, 12, 0, 0) + 58.0 / 86400);
  EXPECT_EQ(g.centre_x, 7);
  EXPECT_EQ(g.centre_y, 8);
  EXPECT_EQ(g.disc_radius, 9);
  EXPECT_EQ(g.star_pa, 10);
}

// The values the stages write, in the order of the record.
std::array<double, 13> computed_values(const MoonPictureGeometry& g) {
  return {g.lib_lon,   g.lib_lat,    g.axis_pa,   g.illum_fraction,    g.bright_limb_pa,
          g.in_shadow ? 1.0 : 0.0,   g.moon_semidiameter, g.moon_dec,  g.shadow_dec,
          g.moon_ra,   g.shadow_ra,  g.umbra_radius, g.shadow_pa};
}

TEST(ComputeMoonPictureGeometry, NoStateBetweenRequests) {
  MoonPictureGeometry first, between, again;
  RequestTimeScales t;
  compute(kEclipse, first, t);
  compute(kOffNode, between, t);
  compute(kEclipse, again, t);
  EXPECT_EQ(computed_values(first), computed_values(again));
}

// Tolerances against the ERFA fixture (observer_fixture.h), from the stated
// accuracy of both sides. The Moon's direction: eraMoon98 worst 18.3
// arcseconds, this code's abridged lunar theory about 10.
constexpr double kMoonDirectionArcsec = 18.3 + 10;
// The Moon's body axes: the IAU model about 5 arcseconds from DE405, the
// libration tables 0.0006 degree (2.2 arcseconds) from it; the first-order
// topocentric correction leaves about 8 more.
constexpr double kLunarAxesArcsec = 5 + 2.2 + 8;
constexpr double kApparentPlaceDegrees = kMoonDirectionArcsec / 3600;
constexpr double kLibrationDegrees = (kMoonDirectionArcsec + kLunarAxesArcsec) / 3600;
// lib_lat is measured about the principal axes, which lie some 80
// arcseconds about y from the IAU mean-Earth frame of the fixture: the
// worked example's geocentric 4.1959 of 1992 April 12 0 h TT is 4.1734 in it.
constexpr double kLibrationLatitudeDegrees = kLibrationDegrees + 80.0 / 3600;
// The fixture's Moon lies 40 to 150 degrees from the Sun: a position error
// turns the bright limb by at most 1 / sin 40 of itself.
constexpr double kBrightLimbDegrees = kApparentPlaceDegrees / 0.64;
// The phase angle from its two-term series in the elongation against the
// exact Sun-Moon-Earth triangle: a few hundredths of a degree, 5e-4 in k.
constexpr double kIlluminatedFraction = 5e-4;

void compute(const testing::ObserverFixtureRow& row, MoonPictureGeometry& g) {
  RequestTimeScales t;
  compute({row.fields, row.lon_east, row.lat_south}, g, t);
}

TEST(ComputeMoonPictureGeometry, AgreesWithErfaForObserversOnEverySide) {
  for (const testing::ObserverFixtureRow& row : testing::kObserverFixture) {
    MoonPictureGeometry g;
    compute(row, g);
    EXPECT_NEAR(g.lib_lon, row.lib_lon, kLibrationDegrees) << row.name;
    EXPECT_NEAR(g.lib_lat, row.lib_lat, kLibrationLatitudeDegrees) << row.name;
    EXPECT_NEAR(g.axis_pa, row.axis_pa, kLibrationDegrees) << row.name;
    EXPECT_NEAR(g.illum_fraction, row.illum_fraction, kIlluminatedFraction) << row.name;
    EXPECT_NEAR(g.bright_limb_pa, row.bright_limb_pa, kBrightLimbDegrees) << row.name;
    EXPECT_NEAR(g.moon_ra, row.moon_ra, kApparentPlaceDegrees) << row.name;
    EXPECT_NEAR(g.moon_dec, row.moon_dec, kApparentPlaceDegrees) << row.name;
  }
}

TEST(ComputeMoonPictureGeometry, TheObserverMovesOnlyTheObserversValues) {
  // Two observers of the fixture at the same instant, 150 E 33 S and
  // 150 W 33 N: the geocentric values agree exactly; the topocentric ones
  // differ by what ERFA gives (the frame offset of lib_lat cancels).
  const testing::ObserverFixtureRow& a = testing::kObserverFixture[0];
  const testing::ObserverFixtureRow& b = testing::kObserverFixture[1];
  MoonPictureGeometry here, there;
  compute(a, here);
  compute(b, there);
  EXPECT_EQ(here.illum_fraction, there.illum_fraction);
  EXPECT_EQ(here.moon_ra, there.moon_ra);
  EXPECT_EQ(here.moon_dec, there.moon_dec);
  EXPECT_NEAR(here.lib_lon - there.lib_lon, a.lib_lon - b.lib_lon, kLibrationDegrees);
  EXPECT_NEAR(here.lib_lat - there.lib_lat, a.lib_lat - b.lib_lat, kLibrationDegrees);
  EXPECT_NEAR(here.axis_pa - there.axis_pa, a.axis_pa - b.axis_pa, kLibrationDegrees);
  EXPECT_NEAR(here.bright_limb_pa - there.bright_limb_pa, a.bright_limb_pa - b.bright_limb_pa,
              kBrightLimbDegrees);
}

// The worked instant, 1992 April 12 at 0 h TT: Delta T of 1992 is 58 s, so
// the UT Julian day lies 58 s before JD 2448724.5.
constexpr double kWorkedDeltaT = 58;
const double kWorkedUtJulianDay = 2448724.5 - kWorkedDeltaT / 86400;

MoonPictureGeometry at_worked_instant(std::int16_t lon_deg, std::int16_t lon_min, bool east,
                                      std::int16_t lat_deg, std::int16_t lat_min, bool south) {
  load_libration_tables();
  const PictureFieldValues fields{1992, 4, 12, 0, 0, lon_deg, lon_min, lat_deg, lat_min, 0, 0};
  MoonPictureGeometry g;
  RequestTimeScales t;
  compute_moon_picture_geometry(fields, kWorkedUtJulianDay, east, south, g, t);
  return g;
}

// Expected: the worked example of the phase and of the Moon's apparent
// place, printed to six decimals, reached through the whole request. The
// example's later steps start from earlier results printed to six decimals
// (lambda, beta, epsilon0), so the whole chain may differ from the printed
// values by those roundings too: 1.5e-6 in all.
TEST(ComputeMoonPictureGeometry, WorkedInstantEndToEnd) {
  constexpr double kChainedSixDecimals = 1.5e-6;
  const MoonPictureGeometry g = at_worked_instant(5, 30, false, 52, 0, false);
  EXPECT_NEAR(g.illum_fraction, 0.678654, kChainedSixDecimals);
  EXPECT_NEAR(g.moon_ra, 134.687174, kChainedSixDecimals);
  EXPECT_NEAR(g.moon_dec, 13.768530, kChainedSixDecimals);
}

// The observer under the Moon sees the geocentric libration: the mean
// sidereal time (IAU 1982, eraGmst82) at 1992 April 11 23:59:02 UT is
// 200.1999 degrees, so with the worked moon_ra 134.687174 and moon_dec
// 13.768530 the Moon stands at the zenith of 65.5127 W, 13.7685 N; the
// nearest whole minutes, 65 31 W 13 46 N, lie 0.005 degree from it, where
// the parallax in altitude is below 1e-4 degree. Observers 60 degrees east
// and west of it look at the Moon from either side: the one to the east sees
// further round the limb towards Oceanus Procellarum, so the sub-observer
// point's longitude, -lib_lon, grows there, and the other way in the west.
TEST(ComputeMoonPictureGeometry, ZenithObserverSeesTheGeocentricLibration) {
  constexpr double kZenithDegrees = 1e-3;
  constexpr double kShiftDegrees = 0.3;  // parallax in altitude 0.8 at 58 degrees

  // The geocentric libration of the same instant through its own stages.
  const double T = centuries_since_1900(2448724.5);
  const MoonGeocentricPosition moon = moon_geocentric_position(T);
  const SunMeanLongitude sun = sun_mean_longitude(T);
  const Nutation nut = nutation(T, sun.sun_mean_longitude, moon.moon_mean_longitude,
                                moon.sun_mean_anomaly, moon.moon_mean_anomaly,
                                moon.moon_node_longitude);
  load_libration_tables();
  double lib_lon = 0, lib_lat = 0, axis_pa = 0;
  libration_and_axis(2448724.5, mean_obliquity(T), moon.moon_longitude, moon.moon_latitude,
                     nut.nutation_longitude, lib_lon, lib_lat, axis_pa);

  const MoonPictureGeometry zenith = at_worked_instant(65, 31, false, 13, 46, false);
  EXPECT_NEAR(zenith.lib_lon, lib_lon, kZenithDegrees);
  EXPECT_NEAR(zenith.lib_lat, lib_lat, kZenithDegrees);
  EXPECT_NEAR(zenith.axis_pa, axis_pa, kZenithDegrees);

  const MoonPictureGeometry east = at_worked_instant(5, 31, false, 13, 46, false);
  const MoonPictureGeometry west = at_worked_instant(125, 31, false, 13, 46, false);
  EXPECT_LT(east.lib_lon, lib_lon - kShiftDegrees);
  EXPECT_GT(west.lib_lon, lib_lon + kShiftDegrees);
}

}  // namespace
}  // namespace selvarin
