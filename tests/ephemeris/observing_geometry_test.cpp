#include "ephemeris/observing_geometry.h"

#include <array>

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/libration_tables.h"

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

TEST(ComputeMoonPictureGeometry, TheObserverMovesOnlyTheObserversValues) {
  // Elsewhere on the Earth at the same instant: the geocentric values agree
  // exactly, the topocentric ones differ.
  Request south = kOffNode;
  south.fields.lon_deg = 150;
  south.lon_east = true;
  south.lat_south = true;
  south.fields.lat_deg = 33;
  MoonPictureGeometry here, there;
  RequestTimeScales t1, t2;
  compute(kOffNode, here, t1);
  compute(south, there, t2);
  EXPECT_EQ(here.illum_fraction, there.illum_fraction);
  EXPECT_EQ(here.moon_ra, there.moon_ra);
  EXPECT_EQ(here.moon_dec, there.moon_dec);
  EXPECT_NE(here.lib_lon, there.lib_lon);
  EXPECT_NE(here.bright_limb_pa, there.bright_limb_pa);
}

}  // namespace
}  // namespace selvarin
