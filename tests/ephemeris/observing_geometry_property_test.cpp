/*
 * Runs the whole picture geometry on drawn requests and on a table of edge cases, checking
 * properties of the results instead of exact numbers: values are finite, the illuminated fraction
 * lies in 0 to 1 and the checked angles in 0 to 360. Both tests load the libration tables first,
 * then pass each request to expect_sound_geometry, which computes and checks it.
 */
#include "ephemeris/observing_geometry.h"

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/libration_tables.h"

namespace selvarin {
namespace {

// A request whose fields pass every check of the picture command.
struct ValidRequest {
  // Degrees and minutes are drawn without a sign; the flags pick the side, with west and north as
  // false.
  PictureFieldValues fields;
  bool lon_east = false;
  bool lat_south = false;
};

// Draws valid requests from a fixed seed: years -999 to 9999, every month,
// days that exist in it (by the calendar's own round trip), any hour and
// minute, longitudes to 180 0', latitudes to 90 0', altitudes -1000 to 8999
// and position angles 0 to 359.
class ValidRequestSource {
 public:
  explicit ValidRequestSource(std::uint32_t seed) : engine_(seed) {}

  ValidRequest next() {
    ValidRequest r;
    PictureFieldValues& f = r.fields;
    f.year = draw(-999, 9999);
    f.month = draw(1, 12);
    f.hour = draw(0, 23);
    f.minute = draw(0, 59);
    // The day comes last of the date and time because the check needs the other four; a day such
    // as April 31 is drawn again.
    do f.day = draw(1, 31);
    while (!date_survives_round_trip(f.year, f.month, f.day, f.hour, f.minute));
    f.lon_deg = draw(0, 180);
    // At 180 degrees the minutes must be 0, or the longitude would pass its limit; the latitude
    // does the same at 90.
    f.lon_min = f.lon_deg == 180 ? 0 : draw(0, 59);
    f.lat_deg = draw(0, 90);
    f.lat_min = f.lat_deg == 90 ? 0 : draw(0, 59);
    f.altitude = draw(-1000, 8999);
    f.pos_angle = draw(0, 359);
    r.lon_east = draw(0, 1) == 1;
    r.lat_south = draw(0, 1) == 1;
    return r;
  }

 private:
  std::int16_t draw(int low, int high) {
    // The standard leaves the distribution's algorithm to the library, so one seed may give other
    // requests under another implementation. Every range used here fits in 16 bits.
    return static_cast<std::int16_t>(std::uniform_int_distribution<int>(low, high)(engine_));
  }
  std::mt19937 engine_;
};

constexpr int kRandomRequests = 4000;
constexpr std::uint32_t kSeed = 20261221;

void expect_sound_geometry(const ValidRequest& r, const char* what) {
  const PictureFieldValues& f = r.fields;
  const double ut_julian_day = julian_day(f.year, f.month, f.day, f.hour, f.minute);
  MoonPictureGeometry g;
  RequestTimeScales t;
  compute_moon_picture_geometry(f, ut_julian_day, r.lon_east, r.lat_south, g, t);
  ::testing::Message where;
  where << what << ": " << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":"
        << f.minute << " lon " << f.lon_deg << " " << f.lon_min << (r.lon_east ? " E" : " W")
        << " lat " << f.lat_deg << " " << f.lat_min << (r.lat_south ? " S" : " N") << " alt "
        << f.altitude;
  const double values[] = {g.lib_lon,    g.lib_lat,   g.axis_pa,    g.illum_fraction,
                           g.bright_limb_pa, g.moon_semidiameter, g.moon_dec, g.shadow_dec,
                           g.moon_ra,    g.shadow_ra, g.umbra_radius, g.shadow_pa,
                           t.delta_t,    t.ephemeris_julian_day};
  // A failed ASSERT leaves only this function: the range checks are skipped, and the caller goes
  // on to its next request.
  for (double v : values) ASSERT_TRUE(std::isfinite(v)) << where;
  EXPECT_GE(g.illum_fraction, 0) << where;
  EXPECT_LE(g.illum_fraction, 1) << where;
  for (double angle : {g.axis_pa, g.bright_limb_pa, g.moon_ra}) {
    EXPECT_GE(angle, 0) << where;
    // 360 itself passes: a tiny negative angle raised by a turn, such as -1e-17 + 360, rounds to
    // 360 as a double.
    EXPECT_LE(angle, 360) << where;
  }
  // Outside the shadow, its angles need only be finite, as checked above.
  if (!g.in_shadow) return;
  for (double angle : {g.shadow_ra, g.shadow_pa}) {
    EXPECT_GE(angle, 0) << where;
    EXPECT_LE(angle, 360) << where;
  }
}

TEST(MoonPictureGeometry, EveryValidRequestGivesSoundValues) {
  load_libration_tables();
  ValidRequestSource source(kSeed);
  // One source serves the whole loop; a new one per pass would repeat the first request.
  for (int i = 0; i < kRandomRequests; ++i) expect_sound_geometry(source.next(), "random");
}

TEST(MoonPictureGeometry, EdgesOfTheValidFieldsGiveSoundValues) {
  load_libration_tables();
  struct Case { const char* name; ValidRequest request; };
  // Fields run year, month, day, hour, minute, longitude, latitude (each degrees, minutes),
  // altitude, position angle; then come the east and south flags.
  const Case cases[] = {
      {"north pole, sea level", {{2000, 1, 1, 0, 0, 0, 0, 90, 0, 0, 0}, false, false}},
      {"south pole, highest", {{2000, 1, 1, 12, 0, 0, 0, 90, 0, 8999, 359}, false, true}},
      {"date line east", {{1992, 4, 12, 0, 0, 180, 0, 0, 0, -1000, 0}, true, false}},
      {"date line west", {{1992, 4, 12, 23, 59, 180, 0, 45, 30, 0, 0}, false, false}},
      {"first year", {{-999, 1, 1, 0, 0, 10, 0, 10, 0, 0, 0}, false, false}},
      {"last year", {{9999, 12, 31, 23, 59, 10, 0, 10, 0, 0, 0}, true, true}},
      {"last Julian day", {{1582, 10, 4, 12, 0, 0, 0, 0, 0, 0, 0}, false, false}},
      {"first Gregorian day", {{1582, 10, 15, 12, 0, 0, 0, 0, 0, 0, 0}, false, false}},
      {"total eclipse of 2000 January 21", {{2000, 1, 21, 4, 44, 0, 0, 0, 0, 0, 0}, false, false}},
  };
  for (const Case& c : cases) expect_sound_geometry(c.request, c.name);
}

}  // namespace
}  // namespace selvarin
