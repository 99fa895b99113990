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
// The tables must be filled (load of the program). Always returns true.
bool libration_and_axis(double ephemeris_julian_day, double mean_obliquity,
                        double moon_longitude, double moon_latitude,
                        double nutation_longitude, double& lib_lon, double& lib_lat,
                        double& axis_pa);

}  // namespace selvarin
