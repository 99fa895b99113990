#pragma once
// Geocentric libration in longitude and latitude and the position angle of
// the Moon's axis, from four series summed over the ten libration series
// tables (see libration_tables.h).

namespace selvarin {

// Inputs by value: ephemeris_julian_day (days, TT); mean_obliquity (degrees);
// moon_longitude, moon_latitude (degrees, geocentric ecliptic, mean equinox
// of date, no nutation in the longitude); nutation_longitude (degrees).
// Outputs: lib_lon (degrees, + toward Mare Crisium), lib_lat (degrees, + north),
// axis_pa (degrees [0, 360), from celestial north through east).
// The tables must be filled (load of the program; debug builds stop a call
// before it). Always returns true.
// Accuracy against the forced libration of JPL DE405, every 2.3 days
// 1960-2059 (tools/libration_fit/REPORT.md): lib_lon 0.0006, lib_lat 0.0002,
// axis_pa 0.0001 degrees at most; against DE405 with its free librations
// 0.0008, 0.0011 and 0.0024. Outside the fitted span, against the IAU
// WGCCRE 2009 rotation model 1900-2100: 0.0050, 0.0027 and 0.0023 at most,
// most of it the IAU model's own error (about 5").
bool libration_and_axis(double ephemeris_julian_day, double mean_obliquity,
                        double moon_longitude, double moon_latitude,
                        double nutation_longitude, double& lib_lon, double& lib_lat,
                        double& axis_pa);

}  // namespace selvarin

// The stages of libration_and_axis, for the developer tools and the tests.
namespace selvarin {

// The fundamental arguments (degrees) of the Delaunay series at an ephemeris
// Julian day (TT). Each linear part is reduced to [0, 360) and the T^2 and T^3
// parts added afterwards, not reduced again.
struct LibrationArguments {
  double centuries_since_j2000;           // T, Julian centuries from J2000.0
  double libration_elongation;            // D
  double libration_argument_of_latitude;  // F
  double libration_sun_anomaly;           // M
  double libration_moon_anomaly;          // M'
};
LibrationArguments libration_arguments(double ephemeris_julian_day);

// The four sums of the ten tables (arcseconds), in the Moon-fixed frame.
// The tables must be filled, as for libration_and_axis.
struct LibrationSums {
  double ecliptic_pole_x;
  double ecliptic_pole_y;
  double earth_dir_y;
  double earth_dir_z;
};
LibrationSums libration_sums(double ephemeris_julian_day);

// Right ascension-like angle of the Moon (degrees, [0, 360)) that the axis
// angle uses, from lambda' = moon_longitude - nutation_longitude, the latitude
// and the mean obliquity (all degrees).
double axis_moon_ra(double mean_obliquity, double moon_longitude, double moon_latitude,
                    double nutation_longitude);

}  // namespace selvarin
