/*
 * Computes the Moon's libration in longitude and latitude and the position angle of its axis. The
 * time gives four angles, whose multiples drive the Delaunay tables; two more tables run on their
 * own frequencies. All of them add up to four small sums in arcseconds, which libration_and_axis
 * turns into radians and then into angles. The tables are shared and only read here, so they must
 * be loaded before the first call.
 */
#include "ephemeris/libration.h"

#include <cassert>
#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/libration_tables.h"

namespace selvarin {

namespace {

// Days of the frequency terms count from this ephemeris Julian day.
constexpr double kFrequencyEpochJulianDay = 2415020.313;
// Added to the libration in longitude after the arcsine (arcseconds): the x
// axis of the tables' frame lies this far from the mean direction of the Earth.
constexpr double kLongitudeOffsetArcsec = 214.17;

// Linear part reduced, then the T^2 and T^3 parts added (not reduced again).
double fundamental_argument(double constant, double rate, double t, double t2_part,
                            double t3_part) {
  // The result may end slightly outside [0, 360), which is harmless here because it only enters
  // sine and cosine.
  return normalize_degrees(constant + rate * t) + t2_part + t3_part;
}

// Sums one Delaunay table into sum, term by term in table order.
template <class Trig>
void add_delaunay_terms(const delaunay_series_table& table, const LibrationArguments& a,
                        Trig trig, double& sum) {
  // sum is added to, not reset, so the sine and cosine tables of one quantity build a single
  // total. The multipliers act on degrees, and theta becomes radians only once, inside the call.
  for (const DelaunaySeriesTerm& term : table) {
    const double theta = term.mult_m_prime * a.libration_moon_anomaly +
                         term.mult_m * a.libration_sun_anomaly +
                         term.mult_f * a.libration_argument_of_latitude +
                         term.mult_d * a.libration_elongation;
    sum = sum + term.coefficient * trig(deg_to_rad(theta));
  }
}

// Plain functions with one signature: std::sin and std::cos are overloaded, so their bare names
// could not be deduced as the Trig argument.
double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }

// Phase is in turns and frequency in turns per day: phase 0.25 at day 0 gives 90 degrees, returned
// as radians.
double frequency_argument(double phase, double frequency, double frequency_days) {
  return deg_to_rad(360 * (phase + frequency * frequency_days));
}

}  // namespace

LibrationArguments libration_arguments(double ephemeris_julian_day) {
  // Julian centuries from 2000 January 1, 12 h, negative before it: day 2448724.5 gives -2820.5 /
  // 36525 = -0.07722.
  const double t = (ephemeris_julian_day - 2451545) / 36525;
  const double t2 = std::pow(t, 2);
  const double t3 = std::pow(t, 3);
  LibrationArguments a{};
  a.centuries_since_j2000 = t;
  a.libration_elongation =
      fundamental_argument(297.8502042, 445267.1115168, t, -0.0016335 * t2, t3 / 546300);
  a.libration_argument_of_latitude =
      fundamental_argument(93.2720993, 483202.0175273, t, -0.0034064 * t2, -t3 / 6550000);
  a.libration_sun_anomaly =
      fundamental_argument(357.5291092, 35999.0502909, t, -0.000156 * t2, -t3 / 2280000);
  a.libration_moon_anomaly =
      fundamental_argument(134.9634114, 477198.8676313, t, 0.0089937 * t2, t3 / 73725);
  return a;
}

LibrationSums libration_sums(double ephemeris_julian_day) {
  // With NDEBUG defined this check disappears, so callers must make sure of the loading
  // themselves.
  assert(libration_tables_loaded() && "the libration tables are summed before their loaders ran");
  const LibrationArguments a = libration_arguments(ephemeris_julian_day);
  LibrationSums s{0, 0, 0, 0};
  add_delaunay_terms(ecliptic_pole_x_sin_terms, a, sine, s.ecliptic_pole_x);
  add_delaunay_terms(ecliptic_pole_x_cos_terms, a, cosine, s.ecliptic_pole_x);
  add_delaunay_terms(ecliptic_pole_y_sin_terms, a, sine, s.ecliptic_pole_y);
  add_delaunay_terms(ecliptic_pole_y_cos_terms, a, cosine, s.ecliptic_pole_y);
  add_delaunay_terms(earth_dir_y_sin_terms, a, sine, s.earth_dir_y);
  add_delaunay_terms(earth_dir_y_cos_terms, a, cosine, s.earth_dir_y);
  add_delaunay_terms(earth_dir_z_sin_terms, a, sine, s.earth_dir_z);
  add_delaunay_terms(earth_dir_z_cos_terms, a, cosine, s.earth_dir_z);

  // These terms count days from their own epoch, not centuries from 2000; the two time arguments
  // must not be swapped.
  const double frequency_days = ephemeris_julian_day - kFrequencyEpochJulianDay;
  // One argument serves the three amplitudes of a term.
  for (const FrequencyTermPoleXyEarthZ& term : frequency_terms_pole_xy_earth_z) {
    // Pole x takes the sine of phi, pole y and Earth z the cosine; the amplitudes hold only for
    // that pairing.
    const double phi = frequency_argument(term.phase, term.frequency, frequency_days);
    s.ecliptic_pole_x = s.ecliptic_pole_x + term.amp_pole_x * std::sin(phi);
    s.ecliptic_pole_y = s.ecliptic_pole_y + term.amp_pole_y * std::cos(phi);
    s.earth_dir_z = s.earth_dir_z + term.amp_earth_z * std::cos(phi);
  }
  for (const FrequencyTermEarthY& term : frequency_terms_earth_y) {
    const double phi = frequency_argument(term.phase, term.frequency, frequency_days);
    s.earth_dir_y = s.earth_dir_y + term.amp_earth_y * std::sin(phi);
  }
  return s;
}

double axis_moon_ra(double mean_obliquity, double moon_longitude, double moon_latitude,
                    double nutation_longitude) {
  // Taking the nutation off gives a longitude from the mean equinox, to match the mean obliquity.
  const double lambda = deg_to_rad(moon_longitude - nutation_longitude);
  const double beta = deg_to_rad(moon_latitude);
  const double epsilon = deg_to_rad(mean_obliquity);
  const double n = std::sin(lambda) * std::cos(epsilon) - std::tan(beta) * std::sin(epsilon);
  const double d = std::cos(lambda);
  // direction settles the quadrant from the sign of d. Longitude 133.157 and latitude -3.229 give
  // n = 0.692 and d = -0.684: the arctangent is -45.32, and adding 180 gives 134.68.
  return normalize_degrees(direction(n, d));
}

bool libration_and_axis(double ephemeris_julian_day, double mean_obliquity,
                        double moon_longitude, double moon_latitude,
                        double nutation_longitude, double& lib_lon, double& lib_lat,
                        double& axis_pa) {
  LibrationSums s = libration_sums(ephemeris_julian_day);
  // Computed, not a literal: 206264.80624709657 with the fifteen-digit pi.
  const double arcsec_per_radian = 648000 / kPi15;
  // From here the sums serve as components of unit vectors, so they must be in radians before any
  // square or product below.
  s.ecliptic_pole_x = s.ecliptic_pole_x / arcsec_per_radian;
  s.ecliptic_pole_y = s.ecliptic_pole_y / arcsec_per_radian;
  s.earth_dir_y = s.earth_dir_y / arcsec_per_radian;
  s.earth_dir_z = s.earth_dir_z / arcsec_per_radian;
  // The Earth's direction has length 1, so x follows from y and z; the positive root fits because
  // the near side faces the Earth.
  const double earth_dir_x =
      std::sqrt(1 - std::pow(s.earth_dir_y, 2) - std::pow(s.earth_dir_z, 2));

  lib_lat = rad_to_deg(arcsine_rad(s.earth_dir_z));
  const double cos_lib_lat = std::cos(deg_to_rad(lib_lat));
  // y is cos(latitude) times sin(longitude), hence the division, and latitude must come first. The
  // offset adds about 0.0595 degrees to lib_lon only; the axis angle below uses the components
  // without it.
  lib_lon = rad_to_deg(arcsine_rad(s.earth_dir_y / cos_lib_lat)) + kLongitudeOffsetArcsec / 3600;

  const double ra = axis_moon_ra(mean_obliquity, moon_longitude, moon_latitude, nutation_longitude);
  // Both this cosine and cos_lib_lat are used as divisors; they stay near 1, since the Moon's
  // latitude and its libration in latitude reach only a few degrees.
  const double cos_beta = std::cos(deg_to_rad(moon_latitude));
  // Seen from the Earth: from the ecliptic north pole to the projected axis.
  const double axis_from_ecliptic_pole = rad_to_deg(arcsine_rad(
      (s.ecliptic_pole_y * earth_dir_x - s.earth_dir_y * s.ecliptic_pole_x) /
      (cos_beta * cos_lib_lat)));
  // At the Moon's place: from celestial north to the ecliptic north pole.
  const double ecliptic_pole_from_north = rad_to_deg(
      arcsine_rad(std::sin(deg_to_rad(mean_obliquity)) * std::cos(deg_to_rad(ra)) / cos_beta));
  // At right ascension 134.68 and latitude -3.23 the second angle is about -16.3, so subtracting
  // it turns the axis by +16.3. A negative difference wraps: -15 becomes 345.
  axis_pa = normalize_degrees(axis_from_ecliptic_pole - ecliptic_pole_from_north);
  return true;
}

}  // namespace selvarin
