#pragma once
// Time scales of a request, the observer's geocentric coordinates, the
// sidereal time and hour angle, and the correction of the geocentric
// libration and axis angle for the observer's place.
// In the manner of J. Meeus, Astronomical Formulae for Calculators; the
// sidereal time is the IAU 1982 expression of the mean sidereal time.

#include <cstdint>

namespace selvarin {

// Earth model: polar over equatorial radius, and the equatorial radius (m).
inline constexpr double kEarthAxisRatio = 0.99664719;
inline constexpr double kEarthEquatorialRadiusMetres = 6378140;

// TT - UT in seconds. For 1950 <= year <= 2020: 16 + (year - 1950), whole
// seconds; otherwise 60 * (0.41 + 1.2053 t + 0.4992 t^2) with t the Julian
// centuries of ut_julian_day from JD 2415020. The two branches do not meet
// (68.244 s on 1949 December 31, 16 s on 1950 January 1).
double delta_t(std::int16_t year, double ut_julian_day);

// ut_julian_day + delta_t / 86400: the Julian day in TT, days.
double ephemeris_julian_day(double ut_julian_day, double delta_t_seconds);

// (ephemeris_julian_day - 2415020) / 36525: Julian centuries of TT from 1900.
double centuries_since_1900(double ephemeris_julian_day);

// The observer's longitude in degrees, positive to the WEST (negated when
// lon_east), and the geodetic latitude in degrees, north positive.
double obs_longitude(std::int16_t lon_deg, std::int16_t lon_min, bool lon_east);
double obs_latitude(std::int16_t lat_deg, std::int16_t lat_min, bool lat_south);

// The observer's distance from the equatorial plane and from the Earth's
// axis, in equatorial radii. The reduced latitude takes the tangent of
// obs_latitude with +-90 replaced by +-89.99; the altitude terms take the
// latitude itself.
struct ObserverGeocentric {
  double rho_sin_phi = 0;
  double rho_cos_phi = 0;
};
ObserverGeocentric observer_geocentric(double obs_latitude, std::int16_t obs_altitude);

// Mean sidereal time at Greenwich, degrees in [0, 360], taken at the
// ephemeris instant (TT), not at UT.
double greenwich_sidereal_time(double ephemeris_julian_day);

// The Moon's local hour angle, degrees in [0, 360]: sidereal time minus
// moon_ra minus obs_longitude (west positive) minus 0.0041781 degrees per
// second of delta_t.
double hour_angle(double greenwich_sidereal_time, double moon_ra, double obs_longitude,
                  double delta_t_seconds);

// The values of the topocentric correction, degrees.
struct TopocentricLibration {
  double zenith_distance = 0;       // geocentric, [0, 180]
  double parallax_in_altitude = 0;  // the Moon's parallax at that zenith distance
  double parallactic_angle = 0;     // [0, 360]
  double delta_lib_lon = 0;         // corrections in longitude, latitude, axis angle
  double delta_lib_lat = 0;
  double delta_axis_pa = 0;
};

// Corrects the geocentric lib_lon, lib_lat and axis_pa (degrees) in place for
// the observer at geodetic latitude obs_latitude, from the Moon's geocentric
// apparent declination moon_dec, its horizontal parallax moon_parallax and
// the hour angle (all degrees). lib_lon and lib_lat are not reduced; axis_pa
// comes back in [0, 360]. Returns the intermediate values.
TopocentricLibration topocentric_libration(double moon_dec, double obs_latitude,
                                           double hour_angle, double moon_parallax,
                                           double& lib_lon, double& lib_lat,
                                           double& axis_pa);

}  // namespace selvarin
