#include "ephemeris/observing_geometry.h"

#include "ephemeris/earth_shadow.h"
#include "ephemeris/libration.h"
#include "ephemeris/moon_position.h"
#include "ephemeris/phase.h"
#include "ephemeris/sun_nutation.h"
#include "ephemeris/time_scales.h"

namespace selvarin {

void compute_moon_picture_geometry(const PictureFieldValues& fields, double ut_julian_day,
                                   bool lon_east, bool lat_south,
                                   MoonPictureGeometry& geometry,
                                   RequestTimeScales& time_scales) {
  // Time scales and the observer. The UT Julian day is not used
  // after this: every later formula runs on ephemeris time.
  const double dt = delta_t(fields.year, ut_julian_day);
  const double jde = ephemeris_julian_day(ut_julian_day, dt);
  const double T = centuries_since_1900(jde);
  const double longitude = obs_longitude(fields.lon_deg, fields.lon_min, lon_east);
  const double latitude = obs_latitude(fields.lat_deg, fields.lat_min, lat_south);
  const ObserverGeocentric observer = observer_geocentric(latitude, fields.altitude);
  time_scales.delta_t = dt;
  time_scales.ephemeris_julian_day = jde;

  // The Moon.
  const MoonGeocentricPosition moon = moon_geocentric_position(T);

  // The Sun's mean longitude, nutation, obliquity, the Moon's
  // apparent place.
  const SunMeanLongitude sun_mean = sun_mean_longitude(T);
  const Nutation nut = nutation(T, sun_mean.sun_mean_longitude, moon.moon_mean_longitude,
                                moon.sun_mean_anomaly, moon.moon_mean_anomaly,
                                moon.moon_node_longitude);
  const double eps0 = mean_obliquity(T);
  const double eps = eps0 + nut.nutation_obliquity;
  const MoonApparentPlace apparent =
      moon_apparent_place(moon.moon_longitude, moon.moon_latitude, eps0,
                          nut.nutation_longitude, nut.nutation_obliquity);

  // Geocentric libration and axis angle (its flag is always true).
  double lib_lon = 0, lib_lat = 0, axis_pa = 0;
  libration_and_axis(jde, eps0, moon.moon_longitude, moon.moon_latitude,
                     nut.nutation_longitude, lib_lon, lib_lat, axis_pa);

  // Sidereal time, hour angle, and the observer's libration.
  const double gst = greenwich_sidereal_time(jde);
  const double H = hour_angle(gst, apparent.moon_ra, longitude, dt);
  topocentric_libration(apparent.moon_dec, latitude, H, moon.moon_parallax, lib_lon, lib_lat,
                        axis_pa);

  // The Sun's apparent place, the phase and the bright limb.
  const double ec = equation_of_centre(T, moon.sun_mean_anomaly);
  const double sun_lon = sun_longitude(sun_mean.sun_mean_longitude, ec, nut.nutation_longitude);
  const double psi = elongation(moon.moon_longitude, moon.moon_latitude, sun_lon);
  const double i = phase_angle(psi, moon.moon_mean_anomaly, moon.sun_mean_anomaly);
  const SunEquatorial sun = sun_equatorial(sun_lon, eps);
  const SunDistance sun_r = sun_distance(T, moon.sun_mean_anomaly, ec, sun_mean);
  const TopocentricMoon topo =
      topocentric_moon(apparent.moon_ra, apparent.moon_dec, moon.moon_parallax, H,
                       observer.rho_sin_phi, observer.rho_cos_phi);

  geometry.lib_lon = lib_lon;
  geometry.lib_lat = lib_lat;
  geometry.axis_pa = axis_pa;
  geometry.illum_fraction = illum_fraction(i);
  geometry.bright_limb_pa =
      bright_limb_pa(sun.sun_ra, sun.sun_dec, topo.topo_moon_ra, topo.topo_moon_dec);
  geometry.moon_dec = apparent.moon_dec;
  geometry.moon_ra = apparent.moon_ra;

  // The Earth's shadow, only near a node; off a node the five
  // shadow values are 0 and in_shadow false.
  geometry.in_shadow = moon.near_node;
  geometry.moon_semidiameter = 0;
  geometry.shadow_dec = 0;
  geometry.shadow_ra = 0;
  geometry.umbra_radius = 0;
  geometry.shadow_pa = 0;
  if (moon.near_node) {
    const EarthShadow shadow = earth_shadow(sun.sun_ra, sun.sun_dec, sun_r.sun_distance,
                                            apparent.moon_ra, apparent.moon_dec,
                                            moon.moon_parallax);
    geometry.in_shadow = shadow.in_shadow;
    geometry.moon_semidiameter = shadow.moon_semidiameter;
    geometry.shadow_dec = shadow.shadow_dec;
    geometry.shadow_ra = shadow.shadow_ra;
    geometry.umbra_radius = shadow.umbra_radius;
    geometry.shadow_pa = shadow.shadow_pa;
  }
}

}  // namespace selvarin
