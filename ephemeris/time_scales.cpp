/*
 * Converts a request's UT date and observer's place into the time arguments and angles of the
 * ephemeris, then shifts the libration to what that observer sees. delta_t leads to the TT Julian
 * day, from which the centuries and the sidereal time follow; hour_angle then takes the effect of
 * delta_t out again. topocentric_libration comes last, as it needs that hour angle and overwrites
 * the geocentric values it is given.
 */
#include "ephemeris/time_scales.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/trig_degrees.h"

namespace selvarin {

double delta_t(std::int16_t year, double ut_julian_day) {
  if (year >= 1950 && year <= 2020) return 16 + (year - 1950);
  // t is formed from UT because the TT day is not known until this function's result is added.
  const double t = (ut_julian_day - 2415020) / 36525;
  return 60 * (0.41 + 1.2053 * t + 0.4992 * std::pow(t, 2));
}

double ephemeris_julian_day(double ut_julian_day, double delta_t_seconds) {
  return ut_julian_day + delta_t_seconds / 86400;
}

double centuries_since_1900(double ephemeris_julian_day) {
  return (ephemeris_julian_day - 2415020) / 36525;
}

double obs_longitude(std::int16_t lon_deg, std::int16_t lon_min, bool lon_east) {
  // Dividing by 60.0 keeps the fraction that integer division would drop: 4 degrees 54 minutes is
  // 4.9, or -4.9 when east.
  const double lon = lon_deg + lon_min / 60.0;
  return lon_east ? -lon : lon;
}

double obs_latitude(std::int16_t lat_deg, std::int16_t lat_min, bool lat_south) {
  const double lat = lat_deg + lat_min / 60.0;
  return lat_south ? -lat : lat;
}

ObserverGeocentric observer_geocentric(double obs_latitude, std::int16_t obs_altitude) {
  // The tangent of +-90 degrees is never taken: the poles are moved by
  // 0.01 degree for the reduced latitude only.
  double phi_for_tangent = obs_latitude;
  // Equality is enough here: 90 degrees 0 minutes is exactly 90, and 89 degrees 59 minutes stays
  // as it is.
  if (phi_for_tangent == 90) phi_for_tangent = 89.99;
  if (phi_for_tangent == -90) phi_for_tangent = -89.99;
  const double u = plain_arctangent(kEarthAxisRatio * tan_deg(phi_for_tangent));
  const double height = static_cast<double>(obs_altitude) / kEarthEquatorialRadiusMetres;
  ObserverGeocentric g;
  g.rho_sin_phi = kEarthAxisRatio * sin_deg(u) + height * sin_deg(obs_latitude);
  g.rho_cos_phi = cos_deg(u) + height * cos_deg(obs_latitude);
  return g;
}

double greenwich_sidereal_time(double ephemeris_julian_day) {
  // Julian days begin at noon, so this finds the preceding midnight, for which the polynomial
  // holds: 2451545.25 gives J0 = 2451544.5 and f = 0.75.
  const double J0 = std::floor(ephemeris_julian_day - 0.5) + 0.5;
  const double f = ephemeris_julian_day - J0;
  const double T0 = (J0 - 2451545) / 36525;
  const double theta0 = (24110.54841 + 8640184.812866 * T0 + 0.093104 * std::pow(T0, 2) -
                         0.0000062 * std::pow(T0, 3)) /
                        86400;
  return normalize_degrees(360 * (theta0 + 1.00273790934 * f));
}

double hour_angle(double greenwich_sidereal_time, double moon_ra, double obs_longitude,
                  double delta_t_seconds) {
  // The sidereal time was taken delta_t seconds after the UT instant; 60 s of that is 0.250686
  // degrees of rotation.
  return normalize_degrees(greenwich_sidereal_time - moon_ra - obs_longitude -
                           0.0041781 * delta_t_seconds);
}

TopocentricLibration topocentric_libration(double moon_dec, double obs_latitude,
                                           double hour_angle, double moon_parallax,
                                           double& lib_lon, double& lib_lat,
                                           double& axis_pa) {
  const double dec = moon_dec, phi = obs_latitude, H = hour_angle;
  // The geocentric values, before any correction.
  const double P = axis_pa, b = lib_lat;
  TopocentricLibration t;
  const double s = sin_deg(dec) * sin_deg(phi) + cos_deg(dec) * cos_deg(phi) * cos_deg(H);
  // arccosine clamps an s carried beyond +-1 by rounding (Moon at the zenith).
  t.zenith_distance = arccosine(s);
  const double z = t.zenith_distance;
  t.parallax_in_altitude = moon_parallax * (sin_deg(z) + 0.0084 * sin_deg(2 * z));
  const double p = t.parallax_in_altitude;
  // direction takes the limiting +-90 where its x is exactly 0, which only an
  // exact coincidence of the inputs reaches.
  t.parallactic_angle = normalize_degrees(direction(
      cos_deg(phi) * sin_deg(H), cos_deg(dec) * sin_deg(phi) - sin_deg(dec) * cos_deg(phi) * cos_deg(H)));
  const double Q = t.parallactic_angle;
  t.delta_lib_lon = -p * sin_deg(Q - P) / cos_deg(b);
  t.delta_lib_lat = p * cos_deg(Q - P);
  // Uses the corrected latitude, so both libration corrections must be ready first; P and b stay
  // geocentric because they were copied before the references change below.
  t.delta_axis_pa = t.delta_lib_lon * sin_deg(b + t.delta_lib_lat) - p * sin_deg(Q) * tan_deg(dec);
  lib_lon = lib_lon + t.delta_lib_lon;
  lib_lat = lib_lat + t.delta_lib_lat;
  axis_pa = normalize_degrees(axis_pa + t.delta_axis_pa);
  return t;
}

}  // namespace selvarin
